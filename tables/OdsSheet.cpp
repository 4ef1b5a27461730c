#include "tables/SheetCells.h"
#include "tables/SpreadsheetArchive.h"

#include <QXmlStreamReader>
#include <algorithm>

// An OpenDocument spreadsheet (.ods): content.xml holds the sheets as tables of rows of cells;
// each cell's paragraphs are the text it shows, numbers and formula results included. Rows and
// cells that repeat say so once with a count.

namespace {

const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

QStringView Attribute(const QXmlStreamReader& xml, const QString& space, QLatin1String name) {
    return xml.attributes().value(space, name);
}

std::int64_t Repeated(const QXmlStreamReader& xml, const QString& space, QLatin1String attribute) {
    const QStringView count = Attribute(xml, space, attribute);
    return count.isEmpty() ? 1 : std::clamp<std::int64_t>(count.toLongLong(), 1, INT32_MAX);
}

// The text of one paragraph, as it shows: runs of blanks in the XML are one blank, <text:s/> is
// as many spaces as it counts, <text:tab/> a tab, <text:line-break/> a line break; notes and
// reading aids are not the cell's text.
void ReadParagraph(QXmlStreamReader& xml, SheetCells::Text& text) {
    bool blank = true; // a paragraph's leading blanks are not shown
    for (int depth = 1; depth > 0 && NextXmlToken(xml) != QXmlStreamReader::Invalid;) {
        if (xml.isCharacters()) {
            QString run;
            for (QChar c : xml.text()) {
                const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
                if (space && blank)
                    continue;
                run += space ? QChar(u' ') : c;
                blank = space;
            }
            text.Append(run);
        } else if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"s") {
                text.Append(QString(std::min<std::int64_t>(Repeated(xml, kText, QLatin1String("c")),
                                                           SheetCells::kMaxCellCharacters + 1),
                                    u' '));
                blank = false;
            } else if (name == u"tab") {
                text.Append(QStringLiteral("\t"));
                blank = false;
            } else if (name == u"line-break") {
                text.Append(QStringLiteral("\n"));
                blank = true;
            } else if (name == u"annotation" || name == u"ruby-text" || name == u"note") {
                xml.skipCurrentElement();
                continue;
            }
            if (name == u"s" || name == u"tab" || name == u"line-break") {
                xml.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
}

// Reads the table the reader stands on, to its end.
void ReadTable(QXmlStreamReader& xml, SheetCells& cells) {
    std::int64_t row = 0;
    for (int depth = 1; depth > 0 && NextXmlToken(xml) != QXmlStreamReader::Invalid;) {
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() != u"table-row") {
            if (xml.name() == u"table-column" || xml.name() == u"shapes" ||
                xml.name() == u"named-expressions")
                xml.skipCurrentElement();
            else
                ++depth; // the groups of rows and columns hold rows
            continue;
        }
        const std::int64_t rows = Repeated(xml, kTable, QLatin1String("number-rows-repeated"));
        std::int64_t column = 0;
        std::vector<std::pair<std::int64_t, SheetCells::Text>> filled; // (first column, text), count
        std::vector<std::int64_t> counts;
        while (NextXmlToken(xml) != QXmlStreamReader::Invalid && !xml.isEndElement()) {
            if (!xml.isStartElement())
                continue;
            const std::int64_t count = Repeated(xml, kTable, QLatin1String("number-columns-repeated"));
            SheetCells::Text text;
            bool paragraphs = false;
            const QString valueType = Attribute(xml, kOffice, QLatin1String("value-type")).toString();
            const QString value = Attribute(xml, kOffice, QLatin1String("value")).toString();
            for (int cellDepth = 1; cellDepth > 0 && NextXmlToken(xml) != QXmlStreamReader::Invalid;) {
                if (xml.isEndElement()) {
                    --cellDepth;
                } else if (xml.isStartElement()) {
                    if (xml.name() == u"p" || xml.name() == u"h") {
                        if (paragraphs)
                            text.Append(QStringLiteral("\n"));
                        paragraphs = true;
                        ReadParagraph(xml, text);
                    } else {
                        xml.skipCurrentElement(); // notes, drawings, detective marks
                    }
                }
            }
            // A number saved without the text it shows shows as itself.
            if (!paragraphs && valueType == u"float")
                text.Append(value);
            if (!text.utf8.empty() || text.bCut) {
                filled.emplace_back(column + 1, std::move(text));
                counts.push_back(count);
            }
            column = std::min<std::int64_t>(column + count, INT32_MAX);
        }
        if (xml.hasError())
            return;
        // Rows of empty cells repeat to the sheet's end; rows that repeat with text are each put.
        if (!filled.empty())
            for (std::int64_t r = 0; r < rows; ++r)
                for (std::size_t i = 0; i < filled.size(); ++i)
                    if (!cells.Put(row + 1 + r, filled[i].first, filled[i].second, counts[i]))
                        return;
        row = std::min<std::int64_t>(row + rows, INT32_MAX);
    }
}

} // namespace

bool ReadOdsSheet(const SpreadsheetArchive& archive, SheetCells& cells) {
    QString reason;
    bool found = false;
    const bool read = archive.ParseXml(
        QStringLiteral("content.xml"),
        [&](QXmlStreamReader& xml) {
            while (NextXmlToken(xml) != QXmlStreamReader::Invalid) {
                if (!xml.isStartElement() || xml.name() != u"table")
                    continue;
                const QString name = Attribute(xml, kTable, QLatin1String("name")).toString();
                // The first sheet is read, and read again by the one named "問題" if that comes later.
                if (found && name != kQuestionSheetName) {
                    xml.skipCurrentElement();
                    continue;
                }
                cells = SheetCells();
                cells.sheet = name;
                found = true;
                ReadTable(xml, cells);
                if (!cells.failure.isEmpty()) {
                    xml.raiseError(cells.failure);
                    return;
                }
                if (name == kQuestionSheetName)
                    return;
            }
        },
        &reason);
    if (!read) {
        cells.failure = cells.failure.isEmpty() ? reason : cells.failure;
        return false;
    }
    if (!found) {
        cells.failure = QStringLiteral("the file holds no sheet");
        return false;
    }
    return true;
}
