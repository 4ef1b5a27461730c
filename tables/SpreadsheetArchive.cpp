/*
 * Opens a ZIP archive held in memory with libzip for the spreadsheet readers, finds and reads its
 * entries, and streams an XML entry into QXmlStreamReader through EntryDevice. EntryDevice
 * inflates a piece at a time and stops reading at its size bounds. ParseXml hands the reader to
 * the caller's callback, then reads the rest of the entry through NextXmlToken, so the whole entry
 * is checked and any document type declaration is refused. Each failure returns as a reason
 * string. MakeZipArchive goes the other way, building an archive in a memory buffer from named
 * entries.
 */
#include "tables/SpreadsheetArchive.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

QString ZipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// One entry of the archive as a device the XML reader pulls from: inflated a piece at a time, so
// that memory stays small whatever the entry holds, and cut off at kMaxInflatedBytes.
class EntryDevice : public QIODevice {
public:
    // The device opens itself, so it can be read as soon as it is constructed. It owns `file` and
    // closes it on destruction.
    explicit EntryDevice(zip_file_t* file) : m_file(file) { open(QIODevice::ReadOnly); }
    ~EntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    const QString& Failure() const { return m_failure; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Once failed or ended, every later read gives -1, so the XML reader sees no further
        // input.
        if (!m_failure.isEmpty() || m_bEnded)
            return -1;
        if (maxSize <= 0)
            return 0;
        // The clamp lets at most one byte past the bound be read, enough to tell that the entry is
        // too long. With kMaxInflatedBytes - 10 inflated and 100 asked, 11 bytes are asked for,
        // and getting all 11 fails.
        if (m_nInflated + maxSize > kMaxInflatedBytes)
            maxSize = kMaxInflatedBytes + 1 - m_nInflated;
        const zip_int64_t got = zip_fread(m_file, data, static_cast<zip_uint64_t>(maxSize));
        if (got < 0) {
            m_failure = QStringLiteral("it cannot be unpacked (%1)")
                            .arg(QString::fromLocal8Bit(zip_file_strerror(m_file)));
            return -1;
        }
        m_nInflated += got;
        if (m_nInflated > kMaxInflatedBytes) {
            m_failure = QStringLiteral("it unpacks to more than %1 MiB").arg(kMaxInflatedBytes >> 20);
            return -1;
        }
        // A zero-byte read is the entry's end, which a QIODevice reports as -1.
        if (got == 0) {
            m_bEnded = true;
            return -1;
        }
        // The XML reader keeps a text between two tags whole: a run of text longer than any cell
        // holds is refused before it fills the memory.
        for (zip_int64_t i = 0; i < got; ++i)
            m_nSinceTag = data[i] == '<' ? 0 : m_nSinceTag + 1;
        if (m_nSinceTag > kMaxTextRun) {
            m_failure =
                QStringLiteral("it holds more than %1 MiB of text between two tags").arg(kMaxTextRun >> 20);
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    static constexpr qint64 kMaxTextRun = qint64{16} << 20;
    qint64 m_nInflated = 0;
    qint64 m_nSinceTag = 0;
    bool m_bEnded = false;
    QString m_failure;
};

} // namespace

SpreadsheetArchive::SpreadsheetArchive(std::string_view bytes) : m_bytes(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The freep argument 0 leaves the bytes owned by the caller, so they must outlive this
    // archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source)
        m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_archive) {
        m_error = ZipErrorText(&error);
        // When opening succeeds the archive owns the source. It is freed here only when opening
        // failed.
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
}

SpreadsheetArchive::~SpreadsheetArchive() {
    if (m_archive)
        zip_discard(m_archive);
}

bool SpreadsheetArchive::Has(const QString& name) const {
    return m_archive && zip_name_locate(m_archive, name.toUtf8().constData(), 0) >= 0;
}

std::string SpreadsheetArchive::ReadSmall(const QString& name, std::size_t limit) const {
    if (!m_archive)
        return {};
    zip_file_t* file = zip_fopen(m_archive, name.toUtf8().constData(), 0);
    if (!file)
        return {};
    // At most `limit` bytes are read, so a longer entry comes back cut. A read error gives empty
    // bytes, as a missing entry does.
    std::string bytes(limit, '\0');
    const zip_int64_t got = zip_fread(file, bytes.data(), limit);
    zip_fclose(file);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

bool SpreadsheetArchive::ParseXml(const QString& name, const std::function<void(QXmlStreamReader&)>& parse,
                                  QString* reason) const {
    zip_file_t* file = m_archive ? zip_fopen(m_archive, name.toUtf8().constData(), 0) : nullptr;
    if (!file) {
        *reason = QStringLiteral("the part %1 is missing or cannot be unpacked").arg(name);
        return false;
    }
    EntryDevice device(file);
    QXmlStreamReader xml(&device);
    parse(xml);
    // What the parser did not read still has to be well-formed and within the bound.
    while (!xml.hasError() && !xml.atEnd())
        NextXmlToken(xml);
    // A refused read ends the XML reader's input, so the device's reason is checked first, as the
    // cause of whatever error the reader then reports.
    if (!device.Failure().isEmpty()) {
        *reason = QStringLiteral("the part %1: %2").arg(name, device.Failure());
        return false;
    }
    if (xml.hasError()) {
        *reason = xml.error() == QXmlStreamReader::CustomError
                      ? QStringLiteral("the part %1: %2").arg(name, xml.errorString())
                      : QStringLiteral("the part %1 is not well-formed XML (line %2: %3)")
                            .arg(name)
                            .arg(xml.lineNumber())
                            .arg(xml.errorString());
        return false;
    }
    return true;
}

// Returns Invalid at the end and on any error, so callers can loop until Invalid.
int NextXmlToken(QXmlStreamReader& xml) {
    if (xml.atEnd())
        return QXmlStreamReader::Invalid;
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD)
        xml.raiseError(QStringLiteral("it declares a document type, which may declare entities; a "
                                      "spreadsheet's parts have none, and it is not read"));
    return xml.hasError() ? QXmlStreamReader::Invalid : token;
}

std::string MakeZipArchive(std::time_t time, const std::vector<std::pair<std::string, std::string>>& entries,
                           QString* reason) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    auto fail = [&](const QString& why) {
        *reason = why;
        if (archive)
            zip_discard(archive);
        else if (buffer)
            zip_source_free(buffer);
        zip_error_fini(&error);
        return std::string();
    };
    if (!archive)
        return fail(ZipErrorText(&error));
    // An extra reference keeps the buffer alive after zip_close, so the finished archive can be
    // read from it below.
    zip_source_keep(buffer);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, data] = entries[i];
        zip_source_t* part = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = part ? zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (part)
                zip_source_free(part);
            // This drops the extra reference, so that fail's zip_discard leaves no source behind.
            zip_source_free(buffer);
            return fail(QString::fromLocal8Bit(zip_strerror(archive)));
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), time, 0);
        // The entry at index 0 is always stored uncompressed, and every later entry is deflated,
        // so the order of `entries` matters.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 i == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        zip_source_free(buffer);
        return fail(QString::fromLocal8Bit(zip_strerror(archive)));
    }
    // zip_close has freed the archive, so it is cleared and not discarded again.
    archive = nullptr;
    std::string bytes;
    zip_stat_t stat;
    if (zip_source_open(buffer) == 0) {
        if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            bytes.resize(stat.size);
            if (zip_source_read(buffer, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    // A read that fails or comes up short leaves the bytes empty, and that is reported as a
    // failure.
    if (bytes.empty())
        *reason = QStringLiteral("the archive could not be made in memory");
    return bytes;
}
