/*
 * Tests conversion between a delimited table and quiz text. ImportQuizTable reads a header row
 * naming columns in English or Japanese. From that it either builds header-form records in code
 * page 932 or lists problems, each with a row and column, and then makes no quiz. ExportQuizTable
 * writes questions as UTF-8 with a byte-order mark, with every cell quoted. TableDelimiter picks
 * the separator from the file name.
 */
#include "quiz/QuizTable.h"

#include "platform/Texts.h"

#include <gtest/gtest.h>

namespace {

// Expected bytes go through ToCp932, so comparisons with the importer's code page 932 output are
// byte for byte.
std::string Sjis(const char* utf8) {
    return ToCp932(QString::fromUtf8(utf8));
}

TEST(QuizTable, ImportWritesHeaderFormRecordsInRowOrder) {
    // Columns in any order, English and Japanese names, a missing choice column, line breaks
    // inside quoted cells (LF and CR LF), a true/false row, and rows of empty cells at the end.
    const std::string table =
        "\xEF\xBB\xBF"
        "解説,Question,answers,選択肢2,choice1,選択肢3\r\n"
        "\"東京は日本の首都です。\n首都は東京。\",日本の首都はどこですか。,1,大阪,東京,京都\r\n"
        ",\"次のうち偶数を\r\n二つ選びなさい。\",2,4,2,7\r\n"
        "1週間は7日です。,1週間は7日である。,1,,○,\r\n"
        ",,,,,\r\n";
    // Choices are ordered by column name, not position, giving 東京, 大阪, 京都. The quoted LF splits
    // the explanation into two lines (v1.1:1:3:2:1), while the CR LF gives row two two text lines
    // and no explanation (v1.1:2:3:0:2). The all-empty last row is not counted, so the result has
    // three questions.
    const TableImport imported = ImportQuizTable(table, ',');
    // The streamed message is only evaluated when the assertion fails, so front() is reached only
    // when a problem exists.
    ASSERT_TRUE(imported.problems.empty()) << imported.problems.front().message.toStdString();
    EXPECT_EQ(imported.nQuestions, 3);
    const std::string expected =
        "3\r\n"
        "v1.1:1:3:2:1\r\n" +
        Sjis("日本の首都はどこですか。") + "\r\n" + Sjis("東京") + "\r\n\r\n" + Sjis("大阪") + "\r\n\r\n" +
        Sjis("京都") + "\r\n\r\n" + Sjis("東京は日本の首都です。") + "\r\n" + Sjis("首都は東京。") + "\r\n" +
        "v1.1:2:3:0:2\r\n" + Sjis("次のうち偶数を") + "\r\n" + Sjis("二つ選びなさい。") +
        "\r\n2\r\n\r\n4\r\n\r\n7\r\n\r\n" + "v1.1:1:1:1:1\r\n" + Sjis("1週間は7日である。") + "\r\n" +
        Sjis("○") + "\r\n\r\n" + Sjis("1週間は7日です。") + "\r\n";
    EXPECT_EQ(imported.quiz, expected);

    // The same table tab-separated, in code page 932, reads the same.
    std::string tsv =
        Sjis(QString::fromUtf8(table.substr(3).c_str()).replace(u',', u'\t').toUtf8().constData());
    const TableImport fromTsv = ImportQuizTable(tsv, '\t');
    ASSERT_TRUE(fromTsv.problems.empty()) << fromTsv.problems.front().message.toStdString();
    EXPECT_EQ(fromTsv.quiz, expected);
}

TEST(QuizTable, ImportReportsEveryProblemWithItsRowAndColumnAndMakesNoQuiz) {
    const std::string table = "問題,正解数,選択肢1,選択肢2,選択肢3,解説,メモ,選択肢1\r\n"
                              "q,1,a,b,,e,,\r\n";
    // Columns are numbered from 1: the unknown "メモ" is column 7 and the repeated 選択肢1 is column 8.
    // Header problems alone are enough to produce no quiz.
    TableImport imported = ImportQuizTable(table, ',');
    ASSERT_EQ(imported.problems.size(), 2u);
    EXPECT_EQ(imported.problems[0].nColumn, 7);
    EXPECT_TRUE(imported.problems[0].message.contains(QStringLiteral("メモ")));
    EXPECT_EQ(imported.problems[1].nColumn, 8);
    EXPECT_TRUE(imported.problems[1].message.contains(QStringLiteral("named twice")));
    EXPECT_TRUE(imported.quiz.empty());

    // Rows count the header as row 1, so the good row is row 2 and the first bad row is row 3. Row
    // 10 yields two problems, one per cell holding a character with no code page 932 form.
    const struct {
        int row, column;
        const char* text;
    } expected[] = {
        {3, 2, "must be 1 or 2"},      // 0 correct choices
        {4, 2, "must be 1 or 2"},      // 3 correct choices
        {5, 2, "must be 1 or 2"},      // not a number
        {6, 2, "only 1 choice"},       // 2 correct of one choice
        {7, 3, "no choice"},           // no choice at all
        {8, 3, "choice 1 is empty"},   // an empty choice before a filled one
        {9, 4, "has a line break"},    // a choice of two lines
        {10, 1, "U+20bb7"},            // 𠮷 has no code page 932 form
        {10, 5, "U+1f600"},            // nor has an emoji
        {11, 6, "beyond the columns"}, // a cell past the header's columns
    };
    const std::string rows = "問題,正解数,選択肢1,選択肢2,解説\r\n"
                             "fine,1,a,b,e\r\n"
                             "q,0,a,b,\r\n"
                             "q,3,a,b,\r\n"
                             "q,x,a,b,\r\n"
                             "q,2,a,,\r\n"
                             "q,1,,,\r\n"
                             "q,1,,b,\r\n"
                             "q,1,a,\"b\nc\",\r\n"
                             "\xF0\xA0\xAE\xB7,1,a,b,\xF0\x9F\x98\x80\r\n"
                             "q,1,a,b,e,extra\r\n";
    imported = ImportQuizTable(rows, ',');
    ASSERT_EQ(imported.problems.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(imported.problems[i].nRow, expected[i].row) << i;
        EXPECT_EQ(imported.problems[i].nColumn, expected[i].column) << i;
        EXPECT_TRUE(
            imported.problems[i].message.contains(QLatin1String(expected[i].text), Qt::CaseInsensitive))
            << i << ": " << imported.problems[i].message.toStdString();
    }
    EXPECT_TRUE(imported.quiz.empty());
    // The column number is shown as a letter, so problem {row 4, column 2} reads "row 4, column
    // B".
    EXPECT_EQ(DescribeTableProblem(QStringLiteral("q.csv"), imported.problems[1]),
              QStringLiteral("q.csv: row 4, column B: ") + imported.problems[1].message);

    // Each of these must yield at least one problem: empty input, a header without choices, a
    // header without question and count columns, and a quote left open.
    for (const char* bad :
         {"", "問題,正解数\r\n", "選択肢1\r\nA\r\n", "問題,正解数,選択肢1\r\n\"open,1,a\r\n"})
        EXPECT_FALSE(ImportQuizTable(bad, ',').problems.empty()) << bad;
}

TEST(QuizTable, ExportWritesUtf8WithAMarkAndEveryCellQuoted) {
    QuizQuestion plain;
    plain.m_strText = Sjis("首都は\n\n\n\n");
    plain.m_strChoice[0] = Sjis("東京");
    plain.m_strChoice[1] = "a,\"b\"";
    plain.m_strExplanation = "E1\nE2";
    plain.m_nAnswers = 1;
    QuizQuestion empty;
    QuizQuestion trueFalse;
    trueFalse.m_strChoice[0] = Sjis("×");
    trueFalse.m_strChoice[1] = Sjis("○");
    trueFalse.m_nAnswers = 1;
    // Export expectations: CP932 text is written as UTF-8, one trailing newline of the four-line
    // text is dropped, and embedded quotes are doubled. The empty question writes a count of 0,
    // and the true/false question writes only its first mark.
    const std::string csv = ExportQuizTable({plain, empty, trueFalse}, ',');
    EXPECT_EQ(csv, "\xEF\xBB\xBF\"問題\",\"正解数\",\"選択肢1\",\"選択肢2\",\"選択肢3\",\"選択肢4\","
                   "\"選択肢5\",\"解説\"\r\n"
                   "\"首都は\n\n\n\",\"1\",\"東京\",\"a,\"\"b\"\"\",\"\",\"\",\"\",\"E1\nE2\"\r\n"
                   "\"\",\"0\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                   "\"\",\"1\",\"×\",\"\",\"\",\"\",\"\",\"\"\r\n");
    // Only the header is checked here, to confirm the tab separates quoted cells.
    const std::string tsv = ExportQuizTable({empty}, '\t');
    EXPECT_NE(tsv.find("\"問題\"\t\"正解数\""), std::string::npos);
}

TEST(QuizTable, DelimiterFollowsTheFileName) {
    // A csv extension in any case gives a comma, tsv and txt give a tab, and a bare "-" gives a
    // comma.
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.csv")), ',');
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.CSV")), ',');
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.tsv")), '\t');
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.txt")), '\t');
    EXPECT_EQ(TableDelimiter(QStringLiteral("-")), ',');
}

} // namespace
