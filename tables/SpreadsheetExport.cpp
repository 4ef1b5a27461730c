/*
 * Turns a list of quiz questions into the bytes of a spreadsheet file. ExportQuizSpreadsheet
 * clears the problem, builds the rows with QuizTableRows and hands them to WriteXlsx or WriteOds;
 * both writers style row 0 of those rows as the header. WriteXlsx has libxlsxwriter write a
 * workbook into a temporary folder and then reads the file back. WriteOds builds the manifest,
 * content.xml and settings.xml with QXmlStreamWriter and packs them, after the mimetype entry,
 * with MakeZipArchive. Either writer returns empty bytes with `problem` set on failure, so
 * `problem` must point to a QString; kColumnWidths drives both column widths and cell styles in
 * both formats.
 */
#include "platform/core/RegularFile.h"
#include "tables/QuizSpreadsheet.h"
#include "tables/SpreadsheetArchive.h"

#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <ctime>
#include <xlsxwriter.h>

// Both kinds of file get the same sheet: "問題", the header row bold and frozen, every cell a text
// cell (and every column formatted as text, so that what a teacher types later stays text too),
// the question and explanation columns wide with their text wrapped, the other columns narrow.

namespace {

// When the file was made, as the file says; SOURCE_DATE_EPOCH, where set, makes the same quiz give
// the same bytes (the bundled sample's table).
std::time_t SpreadsheetTime() {
    // qEnvironmentVariableIntValue sets `set` only when the variable exists and reads as a whole
    // number, so a value that is not a number falls back to the clock.
    bool set = false;
    const qint64 epoch = qEnvironmentVariableIntValue("SOURCE_DATE_EPOCH", &set);
    return set ? static_cast<std::time_t>(epoch) : std::time(nullptr);
}

// How wide a column is drawn; kWide columns also get wrapped text. The table below has one entry
// per table column in order, so it must keep kTableColumns entries, with index 0 and index 7 the
// two wide ones.
enum Width { kWide, kNarrow, kChoice };
constexpr Width kColumnWidths[kTableColumns] = {kWide,   kNarrow, kChoice, kChoice,
                                                kChoice, kChoice, kChoice, kWide};

// `row` is the index into the table rows, so with row 0 the header the first question is reported
// as 1; column 0 and column 7 get their own names and every other column is called a choice.
QString TooLong(int row, int column) {
    return QStringLiteral("question %1: its %2 is longer than the 32767 characters a spreadsheet cell holds")
        .arg(row)
        .arg(column == 0   ? QStringLiteral("text")
             : column == 7 ? QStringLiteral("explanation")
                           : QStringLiteral("choice"));
}

// libxlsxwriter writes to a named file: a folder of our own, never seen by anyone else, holds it
// until its bytes are read back for the one save function.
std::string WriteXlsx(const std::vector<std::array<QString, kTableColumns>>& rows, QString* problem) {
    // QTemporaryDir removes the folder and the workbook in it when `folder` leaves scope, which is
    // after the bytes have been read back at the end.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *problem = QStringLiteral("no temporary folder for the workbook: %1").arg(folder.errorString());
        return {};
    }
    const QByteArray path = folder.filePath(QStringLiteral("table.xlsx")).toLocal8Bit();
    // libxlsxwriter's scratch files go into the same folder; options.tmpdir takes a char*, so the
    // path is held in a QByteArray that lives to the end of the function, past workbook_close.
    QByteArray temporary = folder.path().toLocal8Bit();
    lxw_workbook_options options{};
    options.tmpdir = temporary.data();
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        *problem = QStringLiteral("the workbook cannot be made");
        return {};
    }
    lxw_doc_properties properties{};
    properties.created = SpreadsheetTime();
    workbook_set_properties(book, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "問題");
    // Three formats, all with the text number format "@": `text` for narrow and choice columns,
    // `wrapped` for the wide ones, and `header` for row 0, which is bold but neither top-aligned
    // nor wrapped.
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* wrapped = workbook_add_format(book);
    format_set_num_format(wrapped, "@");
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* header = workbook_add_format(book);
    format_set_num_format(header, "@");
    format_set_bold(header);
    // Widths are in libxlsxwriter's character units: 50 for a wide column, 8 for a narrow one and
    // 16 for a choice.
    for (lxw_col_t c = 0; c < kTableColumns; ++c) {
        const Width width = kColumnWidths[c];
        worksheet_set_column(sheet, c, c,
                             width == kWide     ? 50
                             : width == kNarrow ? 8
                                                : 16,
                             width == kWide ? wrapped : text);
    }
    // Freezing one row and no columns keeps row 0, the header, in view.
    worksheet_freeze_panes(sheet, 1, 0);
    // The outer loop stops before the next row once a cell has set `problem`, which
    // ExportQuizSpreadsheet cleared beforehand; empty cells are not written at all, so they keep
    // their column's format.
    for (std::size_t r = 0; r < rows.size() && problem->isEmpty(); ++r)
        for (lxw_col_t c = 0; c < kTableColumns; ++c) {
            const QString& cell = rows[r][c];
            if (cell.isEmpty())
                continue;
            lxw_format* format = r == 0 ? header : kColumnWidths[c] == kWide ? wrapped : text;
            // toUtf8 makes a temporary QByteArray that lives until the end of this full
            // expression, long enough for the call.
            const lxw_error written = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), c,
                                                             cell.toUtf8().constData(), format);
            // libxlsxwriter refuses a string longer than a cell holds with its own error, which
            // becomes a message naming the question and the column; any other error keeps the
            // library's text.
            if (written == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                *problem = TooLong(static_cast<int>(r), c);
            else if (written != LXW_NO_ERROR)
                *problem = QString::fromUtf8(lxw_strerror(written));
        }
    // The workbook is closed even after a cell has failed, so it is not left open; the result of
    // closing is checked only when every cell was written.
    const lxw_error closed = workbook_close(book);
    if (!problem->isEmpty())
        return {};
    QByteArray bytes;
    QString reason;
    if (closed != LXW_NO_ERROR) {
        *problem =
            QStringLiteral("the workbook cannot be written: %1").arg(QString::fromUtf8(lxw_strerror(closed)));
        return {};
    }
    // The path goes through the local 8-bit encoding both ways, so these are the same bytes
    // libxlsxwriter was given.
    if (!ReadRegularFile(QString::fromLocal8Bit(path), bytes, &reason)) {
        *problem = QStringLiteral("the workbook written cannot be read back: %1").arg(reason);
        return {};
    }
    return bytes.toStdString();
}

const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kFoNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kNumberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kConfigNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString kManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

// One line of a cell as a paragraph. OpenDocument folds runs of blanks in its text, so each space
// that would fold (a second one, one at either end) is written as <text:s/>, a tab as <text:tab/>.
void WriteParagraph(QXmlStreamWriter& xml, QStringView line) {
    xml.writeStartElement(kTextNs, QStringLiteral("p"));
    // `run` gathers plain characters and is flushed with writeCharacters before each element, so
    // text and elements stay in order.
    QString run;
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == u'\t') {
            xml.writeCharacters(run), run.clear();
            xml.writeEmptyElement(kTextNs, QStringLiteral("tab"));
            ++i;
            continue;
        }
        if (line[i] != u' ') {
            run += line[i++];
            continue;
        }
        // For "a  b" one space stays in the text and the other becomes <text:s/>. For " x" the
        // leading space becomes <text:s/>, and for "x   " the three trailing spaces become <text:s
        // text:c="3"/>.
        qsizetype end = i;
        while (end < line.size() && line[end] == u' ')
            ++end;
        qsizetype folded = end - i;
        // A run between two characters that are not tabs keeps one ordinary space, which does not
        // fold, and only the rest are counted; a run at either end or beside a tab keeps none.
        if (i > 0 && end < line.size() && line[i - 1] != u'\t' && line[end] != u'\t') {
            run += u' ';
            --folded;
        }
        if (folded > 0) {
            xml.writeCharacters(run), run.clear();
            xml.writeEmptyElement(kTextNs, QStringLiteral("s"));
            // A single folded space is a bare <text:s/>; text:c is written only for two or more.
            if (folded > 1)
                xml.writeAttribute(kTextNs, QStringLiteral("c"), QString::number(folded));
        }
        i = end;
    }
    xml.writeCharacters(run);
    xml.writeEndElement();
}

// Opens a style:style element and leaves it open: each caller adds properties and then closes it
// with writeEndElement.
void WriteStyle(QXmlStreamWriter& xml, const QString& name, const QString& family) {
    xml.writeStartElement(kStyleNs, QStringLiteral("style"));
    xml.writeAttribute(kStyleNs, QStringLiteral("name"), name);
    xml.writeAttribute(kStyleNs, QStringLiteral("family"), family);
}

// Writes the table itself: the automatic styles (a text data style N0, three column styles and
// three cell styles that all refer to N0), then one table:table-column per column and one
// table:table-row per row, with a cell for every column, empty ones included.
QByteArray OdsContent(const std::vector<std::array<QString, kTableColumns>>& rows) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    for (const auto& [prefix, space] : {std::pair{QStringLiteral("office"), kOfficeNs},
                                        {QStringLiteral("style"), kStyleNs},
                                        {QStringLiteral("text"), kTextNs},
                                        {QStringLiteral("table"), kTableNs},
                                        {QStringLiteral("fo"), kFoNs},
                                        {QStringLiteral("number"), kNumberNs}})
        xml.writeNamespace(space, prefix);
    xml.writeStartElement(kOfficeNs, QStringLiteral("document-content"));
    xml.writeAttribute(kOfficeNs, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(kOfficeNs, QStringLiteral("automatic-styles"));
    // N0 is a data style holding only text-content, the OpenDocument counterpart of the "@"
    // format, so cells styled with it read as text.
    xml.writeStartElement(kNumberNs, QStringLiteral("text-style"));
    xml.writeAttribute(kStyleNs, QStringLiteral("name"), QStringLiteral("N0"));
    xml.writeEmptyElement(kNumberNs, QStringLiteral("text-content"));
    xml.writeEndElement();
    for (const auto& [name, width] : {std::pair{QStringLiteral("wide"), QStringLiteral("9cm")},
                                      {QStringLiteral("narrow"), QStringLiteral("1.6cm")},
                                      {QStringLiteral("choice"), QStringLiteral("3cm")}}) {
        WriteStyle(xml, name, QStringLiteral("table-column"));
        xml.writeEmptyElement(kStyleNs, QStringLiteral("table-column-properties"));
        xml.writeAttribute(kStyleNs, QStringLiteral("column-width"), width);
        xml.writeEndElement();
    }
    for (const QString& name :
         {QStringLiteral("text"), QStringLiteral("wrapped"), QStringLiteral("header")}) {
        WriteStyle(xml, name, QStringLiteral("table-cell"));
        xml.writeAttribute(kStyleNs, QStringLiteral("data-style-name"), QStringLiteral("N0"));
        xml.writeEmptyElement(kStyleNs, QStringLiteral("table-cell-properties"));
        xml.writeAttribute(kStyleNs, QStringLiteral("vertical-align"), QStringLiteral("top"));
        if (name == u"wrapped")
            xml.writeAttribute(kFoNs, QStringLiteral("wrap-option"), QStringLiteral("wrap"));
        if (name == u"header") {
            xml.writeEmptyElement(kStyleNs, QStringLiteral("text-properties"));
            xml.writeAttribute(kFoNs, QStringLiteral("font-weight"), QStringLiteral("bold"));
            xml.writeAttribute(kStyleNs, QStringLiteral("font-weight-asian"), QStringLiteral("bold"));
            xml.writeAttribute(kStyleNs, QStringLiteral("font-weight-complex"), QStringLiteral("bold"));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // automatic-styles
    xml.writeStartElement(kOfficeNs, QStringLiteral("body"));
    xml.writeStartElement(kOfficeNs, QStringLiteral("spreadsheet"));
    xml.writeStartElement(kTableNs, QStringLiteral("table"));
    xml.writeAttribute(kTableNs, QStringLiteral("name"), QStringLiteral("問題"));
    // Row 0 gets the header style; in other rows the wide columns get wrapped and the rest get
    // text, as in WriteXlsx.
    auto cellStyle = [](std::size_t row, int column) {
        return row == 0                         ? QStringLiteral("header")
               : kColumnWidths[column] == kWide ? QStringLiteral("wrapped")
                                                : QStringLiteral("text");
    };
    for (int c = 0; c < kTableColumns; ++c) {
        xml.writeEmptyElement(kTableNs, QStringLiteral("table-column"));
        xml.writeAttribute(kTableNs, QStringLiteral("style-name"),
                           kColumnWidths[c] == kWide     ? QStringLiteral("wide")
                           : kColumnWidths[c] == kNarrow ? QStringLiteral("narrow")
                                                         : QStringLiteral("choice"));
        // A column's default cell style is the one for a non-header row, which is what cellStyle
        // gives for row 1, so cells beyond the written rows are text too.
        xml.writeAttribute(kTableNs, QStringLiteral("default-cell-style-name"), cellStyle(1, c));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        xml.writeStartElement(kTableNs, QStringLiteral("table-row"));
        for (int c = 0; c < kTableColumns; ++c) {
            const QString& cell = rows[r][static_cast<std::size_t>(c)];
            xml.writeStartElement(kTableNs, QStringLiteral("table-cell"));
            xml.writeAttribute(kTableNs, QStringLiteral("style-name"), cellStyle(r, c));
            if (!cell.isEmpty()) {
                // Only non-empty cells get a value type and paragraphs; each line of the cell,
                // split at '\n', becomes its own text:p, so "a\nb" gives two paragraphs and an
                // empty line gives an empty one.
                xml.writeAttribute(kOfficeNs, QStringLiteral("value-type"), QStringLiteral("string"));
                for (QStringView line : QStringView(cell).split(u'\n'))
                    WriteParagraph(xml, line);
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // writeEndDocument closes the table, spreadsheet, body and document-content elements still
    // open.
    xml.writeEndDocument();
    return bytes;
}

// The view settings that keep the header row in sight.
QByteArray OdsSettings() {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(kOfficeNs, QStringLiteral("office"));
    xml.writeNamespace(kConfigNs, QStringLiteral("config"));
    xml.writeStartElement(kOfficeNs, QStringLiteral("document-settings"));
    xml.writeAttribute(kOfficeNs, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeStartElement(kOfficeNs, QStringLiteral("settings"));
    xml.writeStartElement(kConfigNs, QStringLiteral("config-item-set"));
    xml.writeAttribute(kConfigNs, QStringLiteral("name"), QStringLiteral("ooo:view-settings"));
    xml.writeStartElement(kConfigNs, QStringLiteral("config-item-map-indexed"));
    xml.writeAttribute(kConfigNs, QStringLiteral("name"), QStringLiteral("Views"));
    xml.writeStartElement(kConfigNs, QStringLiteral("config-item-map-entry"));
    // Writes one config:item with its name, type and value as text; the arguments are Latin-1
    // literals.
    auto item = [&xml](const char* name, const char* type, const char* value) {
        xml.writeStartElement(kConfigNs, QStringLiteral("config-item"));
        xml.writeAttribute(kConfigNs, QStringLiteral("name"), QLatin1String(name));
        xml.writeAttribute(kConfigNs, QStringLiteral("type"), QLatin1String(type));
        xml.writeCharacters(QLatin1String(value));
        xml.writeEndElement();
    };
    item("ViewId", "string", "view1");
    xml.writeStartElement(kConfigNs, QStringLiteral("config-item-map-named"));
    xml.writeAttribute(kConfigNs, QStringLiteral("name"), QStringLiteral("Tables"));
    xml.writeStartElement(kConfigNs, QStringLiteral("config-item-map-entry"));
    // The Tables entry is keyed by the table's name, which has to equal the table:name that
    // OdsContent writes for these items to apply to it.
    xml.writeAttribute(kConfigNs, QStringLiteral("name"), QStringLiteral("問題"));
    item("HorizontalSplitMode", "short", "0");
    item("VerticalSplitMode", "short", "2");
    item("VerticalSplitPosition", "int", "1");
    item("ActiveSplitRange", "short", "2");
    item("PositionTop", "int", "0");
    item("PositionBottom", "int", "1");
    // writeEndDocument closes every config element opened above, along with document-settings.
    xml.writeEndDocument();
    return bytes;
}

// The manifest lists the document root "/" with the same media type as the mimetype entry, plus
// content.xml and settings.xml; only the root entry carries the version.
QByteArray OdsManifest() {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(kManifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(kManifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(kManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    for (const auto& [path, type] : {std::pair{"/", "application/vnd.oasis.opendocument.spreadsheet"},
                                     {"content.xml", "text/xml"},
                                     {"settings.xml", "text/xml"}}) {
        xml.writeEmptyElement(kManifestNs, QStringLiteral("file-entry"));
        xml.writeAttribute(kManifestNs, QStringLiteral("full-path"), QLatin1String(path));
        if (QLatin1String(path) == u"/")
            xml.writeAttribute(kManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
        xml.writeAttribute(kManifestNs, QStringLiteral("media-type"), QLatin1String(type));
    }
    xml.writeEndDocument();
    return bytes;
}

std::string WriteOds(const std::vector<std::array<QString, kTableColumns>>& rows, QString* problem) {
    // libxlsxwriter checks cell length itself but this writer does not, so the limit is checked
    // here before any XML is built; row 0, the header, is not checked.
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (int c = 0; c < kTableColumns; ++c)
            if (rows[r][static_cast<std::size_t>(c)].size() > 32767) {
                *problem = TooLong(static_cast<int>(r), c);
                return {};
            }
    // The mimetype entry comes first because MakeZipArchive stores its first entry uncompressed,
    // and its text matches the root media type in the manifest; MakeZipArchive sets `problem` when
    // it fails.
    return MakeZipArchive(SpreadsheetTime(),
                          {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                           {"META-INF/manifest.xml", OdsManifest().toStdString()},
                           {"content.xml", OdsContent(rows).toStdString()},
                           {"settings.xml", OdsSettings().toStdString()}},
                          problem);
}

} // namespace

std::string ExportQuizSpreadsheet(const std::vector<QuizQuestion>& questions, SpreadsheetFormat format,
                                  QString* problem) {
    // Cleared first: WriteXlsx stops writing rows once `problem` is non-empty, and both writers
    // report failure through it.
    problem->clear();
    const auto rows = QuizTableRows(questions);
    // Any format other than Xlsx, SpreadsheetFormat::None included, is written as OpenDocument.
    return format == SpreadsheetFormat::Xlsx ? WriteXlsx(rows, problem) : WriteOds(rows, problem);
}
