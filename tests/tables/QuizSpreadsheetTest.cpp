/*
 * Checks ImportQuizSpreadsheet, which turns the bytes of an .xlsx or .ods file into a quiz and a
 * list of problems. Helpers build small archives with MakeZipArchive: an OpenDocument spreadsheet
 * with one table, or an Office Open XML workbook with one sheet, its relationships and its shared
 * strings. Tests compare files saved by spreadsheet programs with quiz files stored beside them,
 * and check how single cells are read. They also feed archives and texts that must each end in a
 * problem naming its cause, with an empty quiz.
 */
#include "tables/QuizSpreadsheet.h"

#include "tables/SpreadsheetArchive.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

std::string ReadData(const char* name) {
    // TEST_SOURCE_DIR is a string literal joined at compile time. A file that can't be opened
    // reads as an empty string, so a missing fixture shows up as a failed comparison or a problem
    // instead of a crash.
    QFile file(QStringLiteral(TEST_SOURCE_DIR "/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    QString reason;
    // An empty result means the archive could not be built. The failure is recorded with its
    // reason, and the empty string is still returned to the caller.
    const std::string bytes = MakeZipArchive(0, entries, &reason);
    EXPECT_FALSE(bytes.empty()) << reason.toStdString();
    return bytes;
}

std::string Ods(const std::string& table) {
    // mimetype is listed before content.xml, and the single table is named S.
    return Archive(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml",
          "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
          "<table:table table:name=\"S\">" +
              table + "</table:table></office:spreadsheet></office:body></office:document-content>"}});
}

std::string Xlsx(const std::string& sheetData, const std::string& sharedStrings = "<sst/>") {
    // The workbook names one sheet, S, through relationship rId1, which the rels entry points at
    // worksheets/sheet1.xml. sharedStrings defaults to an empty table.
    return Archive(
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "</Relationships>"},
         {"xl/sharedStrings.xml", sharedStrings},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}});
}

std::string OdsRow(const std::string& cells, const std::string& attributes = "") {
    // attributes are pasted right after the tag name, so callers begin them with a space.
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

std::string OdsCell(const std::string& text) {
    return "<table:table-cell><text:p>" + text + "</text:p></table:table-cell>";
}

// A header row of three cells, put first in every OpenDocument table below.
const std::string kOdsHeader = OdsRow(OdsCell("問題") + OdsCell("正解数") + OdsCell("選択肢1"));

// Sheets saved by LibreOffice Calc (as .xlsx and .ods, from one sheet with numbers typed as
// numbers, a formula, rich text, line breaks and repeated cells) and by openpyxl (numbers, a
// per cent and a zero-padded format, a line break) read as the quizzes their cells show.
TEST(QuizSpreadsheet, ImportsSheetsSavedBySpreadsheetPrograms) {
    const struct {
        const char* file;
        const char* quiz;
        const char* sheet;
    } cases[] = {
        {"calc.xlsx", "calc.kwz", "問題"},
        {"calc.ods", "calc.kwz", "問題"},
        {"openpyxl.xlsx", "openpyxl.kwz", "Sheet1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TableImport imported = ImportQuizSpreadsheet(ReadData(c.file));
        // The text after << is streamed only when the assertion fails, that is, when problems is
        // not empty, so front() is never called on an empty list.
        ASSERT_TRUE(imported.problems.empty()) << imported.problems.front().message.toStdString();
        // The imported bytes must equal the stored .kwz file exactly, line endings and encoding
        // included.
        EXPECT_EQ(imported.quiz, ReadData(c.quiz));
        EXPECT_EQ(imported.sheet, QString::fromUtf8(c.sheet));
    }

    // openpyxl saves a formula without its value: that cell is named, not read as empty.
    const TableImport formula = ImportQuizSpreadsheet(ReadData("openpyxl-formula.xlsx"));
    ASSERT_FALSE(formula.problems.empty());
    // The description joins the file name, the sheet's name (here Sheet), the row, the column
    // letter and the message.
    EXPECT_EQ(
        DescribeTableProblem(QStringLiteral("f.xlsx"), formula.problems[0], formula.sheet),
        QStringLiteral("f.xlsx: sheet Sheet, row 2, column C: the cell holds a formula whose value was not "
                       "saved with it; open the file in a spreadsheet program and save it again"));
    EXPECT_TRUE(formula.quiz.empty());
}

// What a cell shows is what is read: rich text as its plain text without its reading aids,
// numbers in their format, blanks as OpenDocument counts them; what would be guessed is named.
TEST(QuizSpreadsheet, CellsReadAsTheyShow) {
    // Header row 1 uses inline strings. The data row below is row 3, so the sheet has no row 2.
    const std::string header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>問題</t></is></c>"
                               "<c r=\"B1\" t=\"inlineStr\"><is><t>正解数</t></is></c>"
                               "<c r=\"C1\" t=\"inlineStr\"><is><t>選択肢1</t></is></c>"
                               "<c r=\"D1\" t=\"inlineStr\"><is><t>選択肢2</t></is></c></row>";
    // The first shared string has two runs, the second bold with a preserved leading space, plus a
    // reading over the first two characters that must not reach the quiz. The second shared string
    // is never referenced.
    const std::string strings =
        "<sst><si><r><t>漢字</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> の</t></r>"
        "<rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh></si><si><t>a_x000D_b</t></si></sst>";
    // A3 uses shared string 0. B3 and C3 carry binary-float noise that must read as 2 and 0.5. D3
    // is a formula whose saved value, x, is what gets read.
    const TableImport rich = ImportQuizSpreadsheet(Xlsx(
        header +
            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\"><v>2.0000000000000001</v></c>"
            "<c r=\"C3\"><v>0.50000000000000011</v></c><c r=\"D3\" t=\"str\"><f>A1</f><v>x</v></c></row>",
        strings));
    ASSERT_TRUE(rich.problems.empty()) << rich.problems.front().message.toStdString();
    // One question, whose text is the two runs joined with the kept space, followed by 0.5 and x
    // as its choices.
    EXPECT_EQ(rich.quiz, "1\r\nv1.1:1:2:0:2\r\n\x8A\xBF\x8E\x9A \x82\xCC\r\n0.5\r\n\r\nx\r\n\r\n");

    // A date, a time or a currency is not guessed at: it is named with its cell.
    const TableImport date = ImportQuizSpreadsheet(
        Archive({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" id=\"rId1\"/></sheets></workbook>"},
                 {"xl/_rels/workbook.xml.rels",
                  "<Relationships><Relationship Id=\"rId1\" Target=\"/xl/s.xml\"/></Relationships>"},
                 {"xl/styles.xml",
                  "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
                 {"xl/s.xml",
                  "<worksheet><sheetData>" + header +
                      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>q</t></is></c><c r=\"B2\"><v>1</v></c>"
                      "<c r=\"C2\" s=\"1\"><v>46023</v></c></row></sheetData></worksheet>"}}));
    // The cell's s=1 picks the second cellXfs entry, number format 14. The problem must name row
    // 2, column 3, and mention a date.
    ASSERT_FALSE(date.problems.empty());
    EXPECT_EQ(date.problems[0].nRow, 2);
    EXPECT_EQ(date.problems[0].nColumn, 3);
    EXPECT_TRUE(date.problems[0].message.contains(QStringLiteral("date")))
        << date.problems[0].message.toStdString();

    // OpenDocument: blanks fold unless counted, a tab and a line break inside a paragraph, notes left out.
    const TableImport ods = ImportQuizSpreadsheet(
        Ods(kOdsHeader + OdsRow(OdsCell("  a   b<text:s text:c=\"2\"/>c<text:tab/>d<text:line-break/>e"
                                        "<office:annotation><text:p>note</text:p></office:annotation>") +
                                OdsCell("1") + OdsCell("○"))));
    ASSERT_TRUE(ods.problems.empty()) << ods.problems.front().message.toStdString();
    // Leading blanks are dropped, the run of three blanks folds to one, and text:s with c=2 is
    // kept as two blanks. The tab becomes a tab character, the line break becomes CR LF, and the
    // annotation's note is left out.
    EXPECT_EQ(ods.quiz, "1\r\nv1.1:2:1:0:1\r\na b  c\td\r\ne\r\n\x81\x9B\r\n\r\n");
}

// Files that are no spreadsheet, or that would take the program's time or memory, end in one
// clear problem, soon and within bounded memory.
TEST(QuizSpreadsheet, HostileFilesGetOneClearProblem) {
    const std::string sample = ReadData("calc.ods");
    // The 10-byte element is repeated until a block reaches 1 MiB, giving 1048580 bytes. 257 such
    // blocks put content.xml just over 256 MiB once unpacked.
    std::string bomb = "<d>";
    std::string block;
    while (block.size() < (1u << 20))
        block += "<a>  </a>\n";
    for (int i = 0; i < 257; ++i)
        bomb += block;
    // 10 << 20 is 10485760 characters, far past the 32767 a cell may hold.
    const std::string tenMegabytes(10 << 20, 'x');
    const struct {
        const char* name;
        std::string file;
        const char* words;
    } cases[] = {
        {"text", "問題,正解数\r\n", "not a whole zip archive"},
        {"cut short", sample.substr(0, sample.size() / 2), "not a whole zip archive"},
        {"another archive", Archive({{"readme.txt", "hello"}}), "no spreadsheet (.xlsx or .ods)"},
        {"an entry past 256 MiB",
         Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", bomb}}),
         "unpacks to more than 256 MiB"},
        {"entities declared",
         Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml",
                   "<!DOCTYPE d [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><d>&b;</d>"}}),
         "declares a document type"},
        {"a million rows of text",
         Ods(kOdsHeader + OdsRow(OdsCell("q"), " table:number-rows-repeated=\"1000000\"")),
         "beyond the 100001 rows"},
        {"a row a million down",
         Xlsx("<row r=\"1000000\"><c r=\"A1000000\" t=\"inlineStr\"><is><t>q</t></is></c></row>"),
         "row 1000000"},
        {"a cell repeated across the sheet",
         Ods(kOdsHeader +
             OdsRow("<table:table-cell "
                    "table:number-columns-repeated=\"16384\"><text:p>x</text:p></table:table-cell>")),
         "beyond column BL"},
        {"a text of 17 MiB between tags",
         Archive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                  {"content.xml", "<d>" + std::string(17 << 20, ' ')}}),
         "more than 16 MiB of text between two tags"},
        {"a cell of 10 MB", Ods(kOdsHeader + OdsRow(OdsCell(tenMegabytes) + OdsCell("1") + OdsCell("a"))),
         "more than 32767 characters"},
    };
    // Each case must give at least one problem, the first one carrying the listed words, and no
    // quiz.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TableImport imported = ImportQuizSpreadsheet(c.file);
        ASSERT_FALSE(imported.problems.empty());
        EXPECT_TRUE(imported.problems[0].message.contains(QString::fromUtf8(c.words)))
            << imported.problems[0].message.toStdString();
        EXPECT_TRUE(imported.quiz.empty());
    }
}

} // namespace
