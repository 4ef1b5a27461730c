/*
 * Reads the cells of one sheet of an .xlsx archive into SheetCells. ReadXlsxSheet parses
 * xl/workbook.xml to choose the sheet named kQuestionSheetName, or else the first sheet. It then
 * follows xl/_rels/workbook.xml.rels to that sheet's part and to the shared strings and styles
 * parts. Styles and shared strings are read into a Workbook before ReadSheetData walks the sheet,
 * since cells refer to both by index. Each cell becomes text through SheetCells::Put or a message
 * through SheetCells::Problem, and a failure in any part ends the read with cells.failure set by
 * Fail.
 */
#include "tables/SheetCells.h"
#include "tables/SpreadsheetArchive.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>

// An Office Open XML workbook (.xlsx): xl/workbook.xml names the sheets, its relationships lead to
// each sheet's part, xl/sharedStrings.xml holds the texts most cells point to, and xl/styles.xml
// the number formats that say how a number shows.

namespace {

// Text in these parts may carry characters XML cannot, written as "_xHHHH_".
QString Unescape(const QString& text) {
    // Text without "_x" is returned as it is, without running the regular expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Each match becomes the UTF-16 unit its four hex digits give, so "a_x0009_b" becomes a, a
    // tab, b; the text between matches is copied unchanged.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += QChar(static_cast<char16_t>(match.captured(1).toUInt(nullptr, 16)));
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The plain text of a string item (<si> or <is>): its <t>, or the <t> of each run of rich text;
// the reading aids (<rPh>, furigana) are not the cell's text.
void ReadStringItem(QXmlStreamReader& xml, SheetCells::Text& text) {
    // depth counts the item's open elements, starting at 1 for the <si> or <is> the caller has
    // just read; the loop ends on that item's end tag, leaving the reader just past it. phonetic
    // counts open <rPh> elements, and any <t> inside one is skipped.
    int depth = 1, phonetic = 0;
    while (depth > 0 && NextXmlToken(xml) != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && !phonetic) {
                // readElementText consumes the end tag of the <t>, so no end element arrives for
                // it and depth is taken back here.
                text.Append(Unescape(xml.readElementText()));
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == u"rPh")
                --phonetic;
        }
    }
}

// Relative targets are from the folder of the part that names them.
QString PartName(const QString& target, const QString& folder) {
    // A leading '/' means a path from the archive root. Otherwise each "/../" is removed together
    // with the folder before it: target "../foo.xml" from "xl/" gives "foo.xml", and "a/../b.xml"
    // gives "xl/b.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = folder + target;
    while (path.contains(QLatin1String("/../"))) {
        const qsizetype up = path.indexOf(QLatin1String("/../"));
        const qsizetype start = path.lastIndexOf(u'/', up - 1);
        path.remove(start + 1, up + 4 - start - 1);
    }
    return path;
}

// How a number shows in the formats a quiz's cells may have: General, and the codes made of 0, #,
// a thousands comma, a decimal point and a per cent sign ("0", "000", "0.00", "#,##0", "0%").
// Anything else (dates, times, fractions, currencies) is not guessed at: nullopt.
std::optional<QString> ShowNumber(double value, const QString& code) {
    // An empty code, General and "@" all show the number as General does: whole numbers below 1e15
    // without decimals, anything else to 15 significant digits in 'g' form with an upper-case
    // exponent, so 1e20 shows as "1E+20".
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        code == QLatin1String("@")) {
        // General shows at most 15 significant digits, without trailing zeros.
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            return QString::number(value, 'f', 0);
        QString shown = QString::number(value, 'g', 15);
        shown.replace(QLatin1String("e+"), QLatin1String("E+"))
            .replace(QLatin1String("e-"), QLatin1String("E-"));
        return shown;
    }
    // Group 1 is the thousands comma, group 2 the zeros that set the fewest whole digits, group 4
    // the decimal zeros and group 5 the per cent sign; a code with neither group 1 nor group 2,
    // such as ".00", is not read.
    static const QRegularExpression simple(QStringLiteral("^(#,##)?(0*)(\\.(0+))?(%?)$"));
    const QRegularExpressionMatch match = simple.match(code);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(1).isEmpty()))
        return std::nullopt;
    const bool percent = !match.captured(5).isEmpty();
    const int decimals = static_cast<int>(match.captured(4).size());
    // A per cent code multiplies by 100 first: 0.125 under "0.00%" gives digits "12.50" and then
    // "12.50%".
    const double shown = percent ? value * 100 : value;
    if (!std::isfinite(shown) || std::fabs(shown) >= 1e15)
        return std::nullopt;
    QString digits = QString::number(std::fabs(shown), 'f', decimals);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    const qsizetype minimum = match.captured(2).size();
    // With no minimum of whole digits, a zero whole part is dropped, so 0.5 under "#,##.0" shows
    // as ".5".
    if (whole == QLatin1String("0") && minimum == 0)
        whole.clear();
    while (whole.size() < minimum)
        whole.prepend(u'0');
    // Commas go in every three digits from the right: "1234567" becomes "1234,567" and then
    // "1,234,567".
    if (!match.captured(1).isEmpty())
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    // The sign is shown only when a non-zero digit is left after rounding, so -0.001 under "0.00"
    // shows as "0.00".
    const bool negative =
        shown < 0 && (whole + fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction +
           (percent ? QStringLiteral("%") : QString());
}

// Formats a file may refer to by id without declaring them; ReadStyles starts from a copy and lets
// the file's own numFmt entries add ids or replace them.
const std::map<int, QString> kBuiltInFormats = {{0, QStringLiteral("General")},  {1, QStringLiteral("0")},
                                                {2, QStringLiteral("0.00")},     {3, QStringLiteral("#,##0")},
                                                {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},
                                                {10, QStringLiteral("0.00%")},   {49, QStringLiteral("@")}};

// What ReadStyles and ReadSharedStrings gather for ReadSheetData: the shared strings in UTF-8 and
// in file order, indexed by cells of type "s", and one format code per xf of cellXfs, indexed by a
// cell's s attribute.
struct Workbook {
    std::vector<std::string> sharedStrings;
    std::vector<QString> cellFormats; // the number format of each cell style, by its index
};

// Stores the message in cells.failure and returns false, so callers can write `return Fail(...)`
// or `read || Fail(...)`.
bool Fail(SheetCells& cells, const QString& why) {
    cells.failure = why;
    return false;
}

// "BC12" as its column number, 55.
std::int64_t ColumnOf(QStringView reference) {
    std::int64_t column = 0;
    for (QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        // Only upper-case A to Z count, and reading stops at the first other character; the cap at
        // INT32_MAX keeps a long run of letters from overflowing.
        column = std::min<std::int64_t>(column * 26 + (c.unicode() - u'A' + 1), INT32_MAX);
    }
    return column;
}

// Walks a sheet and puts each <c> into cells with one-based coordinates. Rows and columns come
// from the r attributes, or count on from the previous ones when those are absent; column goes
// back to 0 at each <row>, so the first unreferenced cell in a row is column 1. The walk ends at
// the end of the document, on an XML error, or when Put fails.
void ReadSheetData(QXmlStreamReader& xml, const Workbook& book, SheetCells& cells) {
    std::int64_t row = 0, column = 0;
    while (NextXmlToken(xml) != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : std::min<std::int64_t>(r.toLongLong(), INT32_MAX);
            column = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView reference = attributes.value(QLatin1String("r"));
        column = reference.isEmpty() ? column + 1 : ColumnOf(reference);
        const QString type = attributes.value(QLatin1String("t")).toString();
        // A missing s attribute reads as 0, the first cell style.
        const int style = attributes.value(QLatin1String("s")).toInt();
        SheetCells::Text text;
        QString value;
        bool hasValue = false, hasFormula = false;
        // Reads the cell's children up to its end tag: <v>, <is> and <f> each consume their own
        // end tag, so only other elements raise a depth that their end element lowers.
        for (int depth = 1; depth > 0 && NextXmlToken(xml) != QXmlStreamReader::Invalid;) {
            if (xml.isEndElement()) {
                --depth;
            } else if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    ReadStringItem(xml, text);
                } else if (xml.name() == u"f") {
                    hasFormula = true;
                    xml.skipCurrentElement();
                } else {
                    ++depth;
                }
            }
        }
        // On an XML error the reader is left as it is, so the ParseXml around this call reports
        // the error.
        if (xml.hasError())
            return;
        // Cell types: "s" is an index into the shared strings, "str" a formula's text result, "b"
        // a boolean shown as TRUE or FALSE, "e" an error, and "inlineStr" the text already read
        // from <is>; any other type is a number or a date.
        if (type == u"s") {
            bool ok = false;
            const qulonglong index = value.toULongLong(&ok);
            // An index that does not parse, or one past the end of the shared strings, makes a
            // problem for the cell, and the cell is not put.
            if (!ok || index >= book.sharedStrings.size()) {
                cells.Problem(row, column,
                              QStringLiteral("the cell points to a text the file does not hold"));
                continue;
            }
            text.Append(QString::fromUtf8(book.sharedStrings[index]));
        } else if (type == u"str") {
            text.Append(Unescape(value));
        } else if (type == u"b") {
            text.Append(value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        } else if (type == u"e") {
            cells.Problem(row, column, QStringLiteral("the cell shows the error %1").arg(value));
            continue;
        } else if (type == u"inlineStr") {
        } else if (hasFormula && value.isEmpty()) {
            cells.Problem(
                row, column,
                QStringLiteral("the cell holds a formula whose value was not saved with it; open the "
                               "file in a spreadsheet program and save it again"));
            continue;
        } else if (hasValue && !value.isEmpty()) {
            // A style index outside cellFormats gives an empty code, which ShowNumber reads as
            // General.
            const QString code = style >= 0 && static_cast<std::size_t>(style) < book.cellFormats.size()
                                     ? book.cellFormats[static_cast<std::size_t>(style)]
                                     : QString();
            bool ok = false;
            const double number = value.toDouble(&ok);
            // A cell of type "d", or a value that is not a number, gets no shown text and
            // therefore a problem.
            const std::optional<QString> shown = ok && type != u"d" ? ShowNumber(number, code) : std::nullopt;
            if (!shown) {
                cells.Problem(
                    row, column,
                    QStringLiteral("the cell holds a number shown as a date, a time or in the format "
                                   "\"%1\", which the import does not read; format the cell as text "
                                   "and type what it should say")
                        .arg(type == u"d" ? QStringLiteral("date") : code));
                continue;
            }
            text.Append(*shown);
        }
        // When Put fails the walk ends, and ReadXlsxSheet turns cells.failure into an XML error.
        if (!cells.Put(row, column, text))
            return;
    }
}

bool ReadStyles(const SpreadsheetArchive& archive, const QString& part, Workbook& book, SheetCells& cells) {
    // A missing styles part is not a failure: every cell then has no format code and shows as
    // General.
    if (!archive.Has(part))
        return true;
    std::map<int, QString> formats = kBuiltInFormats;
    QString reason;
    const bool read = archive.ParseXml(
        part,
        [&](QXmlStreamReader& xml) {
            // inCellFormats keeps the xf elements of cellXfs apart from those in other lists such
            // as cellStyleXfs, because cellFormats is indexed by a cell's style.
            bool inCellFormats = false;
            while (NextXmlToken(xml) != QXmlStreamReader::Invalid) {
                if (xml.isEndElement() && xml.name() == u"cellXfs")
                    inCellFormats = false;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"numFmt") {
                    formats[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                        xml.attributes().value(QLatin1String("formatCode")).toString();
                } else if (xml.name() == u"cellXfs") {
                    inCellFormats = true;
                } else if (inCellFormats && xml.name() == u"xf") {
                    if (book.cellFormats.size() >= 65536) {
                        // raiseError stops the parse and makes ParseXml return false with this
                        // reason.
                        xml.raiseError(QStringLiteral("it has more cell styles than a spreadsheet has"));
                        return;
                    }
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    const auto known = formats.find(id);
                    // An unknown format is no plain number; "?" is no code the reader shows.
                    book.cellFormats.push_back(known != formats.end() ? known->second : QStringLiteral("?"));
                }
            }
        },
        &reason);
    return read || Fail(cells, reason);
}

bool ReadSharedStrings(const SpreadsheetArchive& archive, const QString& part, Workbook& book,
                       SheetCells& cells) {
    // A missing shared strings part is not a failure; any cell of type "s" then reports a text the
    // file does not hold.
    if (!archive.Has(part))
        return true;
    QString reason;
    std::int64_t total = 0;
    const bool read = archive.ParseXml(
        part,
        [&](QXmlStreamReader& xml) {
            while (NextXmlToken(xml) != QXmlStreamReader::Invalid) {
                if (!xml.isStartElement() || xml.name() != u"si")
                    continue;
                SheetCells::Text text;
                ReadStringItem(xml, text);
                // Each string counts its UTF-8 bytes plus one, so 1000 empty strings count 1000
                // towards kMaxSheetText; the number of strings is also capped at eight for each
                // row allowed by kMaxSheetRows.
                total += static_cast<std::int64_t>(text.utf8.size()) + 1;
                if (total > SheetCells::kMaxSheetText ||
                    book.sharedStrings.size() >= static_cast<std::size_t>(SheetCells::kMaxSheetRows * 8)) {
                    xml.raiseError(QStringLiteral("it holds more text than a table of questions"));
                    return;
                }
                book.sharedStrings.push_back(std::move(text.utf8));
            }
        },
        &reason);
    return read || Fail(cells, reason);
}

} // namespace

bool ReadXlsxSheet(const SpreadsheetArchive& archive, SheetCells& cells) {
    const QString workbook = QStringLiteral("xl/workbook.xml");
    QString reason;
    // The first sheet is remembered as a fallback, and the first sheet named kQuestionSheetName is
    // the one chosen.
    QString firstId, chosenId, firstName;
    const bool read = archive.ParseXml(
        workbook,
        [&](QXmlStreamReader& xml) {
            while (NextXmlToken(xml) != QXmlStreamReader::Invalid) {
                if (!xml.isStartElement() || xml.name() != u"sheet")
                    continue;
                QString id;
                // The relationship id is matched by its local name alone, whatever prefix its
                // namespace has in the file.
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    if (attribute.name() == u"id")
                        id = attribute.value().toString();
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                if (firstId.isEmpty())
                    firstId = id, firstName = name;
                if (name == kQuestionSheetName && chosenId.isEmpty())
                    chosenId = id, cells.sheet = name;
            }
        },
        &reason);
    if (!read)
        return Fail(cells, reason);
    if (chosenId.isEmpty())
        chosenId = firstId, cells.sheet = firstName;
    if (chosenId.isEmpty())
        return Fail(cells, QStringLiteral("the workbook has no sheet"));

    // The usual part paths, used when the relationships name no shared strings or styles part.
    QString sheetPart, stringsPart = QStringLiteral("xl/sharedStrings.xml"),
                       stylesPart = QStringLiteral("xl/styles.xml");
    const bool related = archive.ParseXml(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        [&](QXmlStreamReader& xml) {
            while (NextXmlToken(xml) != QXmlStreamReader::Invalid) {
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                const QXmlStreamAttributes attributes = xml.attributes();
                // Every target is resolved from xl/, the folder that holds workbook.xml.
                const QString target =
                    PartName(attributes.value(QLatin1String("Target")).toString(), QStringLiteral("xl/"));
                const QStringView type = attributes.value(QLatin1String("Type"));
                // The relationship whose Id is the chosen sheet's gives the sheet's part; the
                // others are told apart by the end of their Type.
                if (attributes.value(QLatin1String("Id")) == chosenId)
                    sheetPart = target;
                else if (type.endsWith(u"/sharedStrings"))
                    stringsPart = target;
                else if (type.endsWith(u"/styles"))
                    stylesPart = target;
            }
        },
        &reason);
    if (!related)
        return Fail(cells, reason);
    if (sheetPart.isEmpty())
        return Fail(cells,
                    QStringLiteral("the workbook does not say where its sheet %1 is").arg(cells.sheet));

    Workbook book;
    // Styles and shared strings are read before the sheet, whose cells refer to both by index.
    if (!ReadStyles(archive, stylesPart, book, cells) ||
        !ReadSharedStrings(archive, stringsPart, book, cells))
        return false;
    const bool sheetRead = archive.ParseXml(
        sheetPart,
        [&](QXmlStreamReader& xml) {
            // Only the first sheetData is read; a failure that ReadSheetData leaves in cells is
            // raised as an XML error so that ParseXml returns false.
            while (NextXmlToken(xml) != QXmlStreamReader::Invalid)
                if (xml.isStartElement() && xml.name() == u"sheetData") {
                    ReadSheetData(xml, book, cells);
                    if (!cells.failure.isEmpty())
                        xml.raiseError(cells.failure);
                    return;
                }
        },
        &reason);
    // cells.failure, when set, is kept as the failure; otherwise the reason from ParseXml is used.
    return sheetRead || Fail(cells, cells.failure.isEmpty() ? reason : cells.failure);
}
