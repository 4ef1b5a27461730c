#pragma once

#include <QString>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QXmlStreamReader;
struct zip;

// Spreadsheet files (.xlsx, .ods) are zip archives of XML. Reading one never trusts what the
// archive says of itself: each entry is inflated as its XML is parsed and no further than
// kMaxInflatedBytes, counted on the bytes that come out, and XML that declares a document type
// (where entities would be declared) is refused before anything in it is expanded. No more than
// 16 MiB may lie between two tags, as the XML reader holds such a text whole.
inline constexpr std::int64_t kMaxInflatedBytes = std::int64_t{256} << 20;

class SpreadsheetArchive {
public:
    explicit SpreadsheetArchive(std::string_view bytes);
    ~SpreadsheetArchive();
    SpreadsheetArchive(const SpreadsheetArchive&) = delete;
    SpreadsheetArchive& operator=(const SpreadsheetArchive&) = delete;

    // Empty when the bytes opened as a zip archive; otherwise why not.
    const QString& Error() const { return m_error; }
    bool Has(const QString& name) const;
    // The entry's first `limit` bytes at most.
    std::string ReadSmall(const QString& name, std::size_t limit) const;
    // Runs `parse` over the entry's XML. False, with `reason`, when the entry is missing, cannot be
    // inflated, expands past the bound, is no well-formed XML or has a document type declaration,
    // or when `parse` raised an error of its own on the reader.
    bool ParseXml(const QString& name, const std::function<void(QXmlStreamReader&)>& parse,
                  QString* reason) const;

private:
    std::string_view m_bytes;
    zip* m_archive = nullptr;
    QString m_error;
};

// The next token of `xml`, with a document type declaration turned into an error; Invalid at the
// end of the document as on an error.
int NextXmlToken(QXmlStreamReader& xml);

// A zip archive of the entries, in order, as bytes; the first entry is stored uncompressed (an
// OpenDocument file's "mimetype"), each dated `time`. Empty, with `reason`, on failure.
std::string MakeZipArchive(std::time_t time, const std::vector<std::pair<std::string, std::string>>& entries,
                           QString* reason);
