#include "tables/QuizTable.h"

#include "platform/core/Texts.h"
#include "quiz/QuizCheck.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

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
    const TableImport imported = ImportQuizTable(table, ',');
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
    TableImport imported = ImportQuizTable(table, ',');
    ASSERT_EQ(imported.problems.size(), 2u);
    EXPECT_EQ(imported.problems[0].nColumn, 7);
    EXPECT_TRUE(imported.problems[0].message.contains(QStringLiteral("メモ")));
    EXPECT_EQ(imported.problems[1].nColumn, 8);
    EXPECT_TRUE(imported.problems[1].message.contains(QStringLiteral("named twice")));
    EXPECT_TRUE(imported.quiz.empty());

    const struct {
        int row, column;
        const char* text;
    } expected[] = {
        {3, 2, "one or two"},          // 0 correct choices
        {4, 2, "one or two"},          // 3 correct choices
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
    EXPECT_EQ(DescribeTableProblem(QStringLiteral("q.csv"), imported.problems[1]),
              QStringLiteral("q.csv: row 4, column B: ") + imported.problems[1].message);

    for (const char* bad :
         {"", "問題,正解数\r\n", "選択肢1\r\nA\r\n", "問題,正解数,選択肢1\r\n\"open,1,a\r\n"})
        EXPECT_FALSE(ImportQuizTable(bad, ',').problems.empty()) << bad;
}

// Import applies the checker's rules: a row the drill would reject or show otherwise than typed is a
// problem of its cell, and every quiz that import makes is one the checker finds clean.
TEST(QuizTable, ImportRefusesWhatTheDrillWouldRejectOrMisread) {
    std::string longCell = "\"";
    for (int i = 0; i < 10000; ++i)
        longCell += "l\n";
    longCell += "l\"";
    const struct {
        const char* name;
        std::string row; // under 問題,正解数,選択肢1,選択肢2,解説
        int column;
        const char* words;
    } cases[] = {
        {"a lone choice that is a word", "q,1,はい,,", 3, "neither exactly"},
        {"a lone choice with a blank after the mark", "q,1,○ ,,", 3, "neither exactly"},
        {"a question of 10,001 lines", longCell + ",1,a,b,", 1, "10001 question lines, more than 10000"},
        {"an explanation of 10,001 lines", "q,1,a,b," + longCell, 5, "10001 explanation lines"},
        {"an empty question", ",1,a,b,e", 1, "question text is empty"},
        {"a question of blanks and line breaks", "\" \u3000\n\",1,a,b,e", 1, "question text is empty"},
        {"a choice of only blanks", "q,1,a,\" \t\u3000\",e", 4, "choice 2 holds only blanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TableImport imported =
            ImportQuizTable("問題,正解数,選択肢1,選択肢2,解説\r\n" + c.row + "\r\n", ',');
        ASSERT_EQ(imported.problems.size(), 1u);
        EXPECT_EQ(imported.problems[0].nRow, 2);
        EXPECT_EQ(imported.problems[0].nColumn, c.column);
        EXPECT_TRUE(imported.problems[0].message.contains(QString::fromUtf8(c.words)))
            << imported.problems[0].message.toStdString();
        EXPECT_TRUE(imported.quiz.empty());
    }

    // "〇" (U+3007) and "◯" (U+25EF) alone are taken as the "○" they look like; so are they in a
    // Shift-JIS table. The quiz made is clean.
    for (const std::string& table : {std::string("問題,正解数,選択肢1\r\nq,1,〇\r\nr,1,◯\r\ns,1,×\r\n"),
                                     Sjis("問題,正解数,選択肢1\r\nq,1,〇\r\nr,1,◯\r\ns,1,×\r\n")}) {
        const TableImport imported = ImportQuizTable(table, ',');
        ASSERT_TRUE(imported.problems.empty()) << imported.problems.front().message.toStdString();
        EXPECT_EQ(imported.quiz, "3\r\nv1.1:1:1:0:1\r\nq\r\n" + Sjis("○") + "\r\n\r\nv1.1:1:1:0:1\r\nr\r\n" +
                                     Sjis("○") + "\r\n\r\nv1.1:1:1:0:1\r\ns\r\n" + Sjis("×") + "\r\n\r\n");
        QString report;
        QTextStream out(&report);
        EXPECT_EQ(CheckQuizBytes(imported.quiz, QStringLiteral("made.kwz"), out), 0) << report.toStdString();
    }
}

// The header row decides the delimiter, whatever the file's name suggests; full-width digits in
// the header and in 正解数 read as half-width ones.
TEST(QuizTable, HeaderRowDecidesTheDelimiterAndFullWidthDigitsCount) {
    const std::string expected = "1\r\nv1.1:1:2:0:1\r\n" + Sjis("彼は\"走る\"") + "\r\na\r\n\r\nb\r\n\r\n";
    const struct {
        const char* name;
        std::string table;
        char named; // the delimiter of the file's name
    } cases[] = {
        {"tab-separated, named .csv", "問題\t正解数\t選択肢1\t選択肢2\r\n\"彼は\"\"走る\"\"\"\t1\ta\tb\r\n",
         ','},
        {"comma-separated, named .txt", "問題,正解数,選択肢1,選択肢2\r\n\"彼は\"\"走る\"\"\",1,a,b\r\n",
         '\t'},
        {"semicolon-separated", "問題;正解数;選択肢1;選択肢2\r\n\"彼は\"\"走る\"\"\";1;a;b\r\n", ','},
        {"quoted names, tab-separated",
         "\"問題\"\t\"正解数\"\t\"選択肢1\"\t\"選択肢2\"\r\n\"彼は\"\"走る\"\"\"\t\"1\"\t\"a\"\t\"b\"\r\n",
         ','},
        {"full-width digits", "問題,正解数,選択肢１,選択肢２\r\n\"彼は\"\"走る\"\"\",１,a,b\r\n", ','},
        {"full-width English names",
         "ｑｕｅｓｔｉｏｎ,ａｎｓｗｅｒｓ,ｃｈｏｉｃｅ１,ｃｈｏｉｃｅ２\r\n\"彼は\"\"走る\"\"\", 1 ,a,b\r\n",
         ','},
    };
    for (const auto& c : cases) {
        const TableImport imported = ImportQuizTable(c.table, c.named);
        ASSERT_TRUE(imported.problems.empty())
            << c.name << ": " << imported.problems.front().message.toStdString();
        EXPECT_EQ(imported.quiz, expected) << c.name;
    }

    // A header row that no delimiter splits into names is named, cut as the checker cuts lines.
    const std::string header = "Frage;Antwort;" + std::string(100, 'x');
    const TableImport none = ImportQuizTable(header + "\r\nq;1\r\n", ',');
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_EQ(none.problems[0].nRow, 1);
    EXPECT_TRUE(
        none.problems[0].message.contains(QStringLiteral("\"Frage;Antwort;xxxxxxxxxxxxxxxxxxxxxxxxxx…\"")))
        << none.problems[0].message.toStdString();
    EXPECT_TRUE(none.problems[0].message.contains(QStringLiteral("a comma, a tab or a semicolon")));
    // So is an unknown column name.
    const TableImport unknown =
        ImportQuizTable("問題,正解数,選択肢1," + std::string(100, 'y') + "\r\nq,1,a,\r\n", ',');
    ASSERT_EQ(unknown.problems.size(), 1u);
    EXPECT_TRUE(unknown.problems[0].message.contains(QString(40, u'y') + QStringLiteral("…\"")))
        << unknown.problems[0].message.toStdString();
}

// A table that is not the encoding it looks like says what is wrong and where, once.
TEST(QuizTable, ImportNamesWhereATableStopsBeingUtf8) {
    const struct {
        const char* name;
        std::string table;
        int row, column;
        const char* words;
    } cases[] = {
        {"UTF-8 with one Latin-1 byte", "問題,正解数,選択肢1,選択肢2\r\n日本,1,caf\xE9,b\r\n東京,1,a,b\r\n",
         2, 3, "the table is UTF-8 up to row 2, column C, where a byte (0xE9) is not UTF-8"},
        {"a mark, then Shift-JIS",
         "\xEF\xBB\xBF" + Sjis("問題,正解数,選択肢1,選択肢2\r\n日本,1,東京,大阪\r\n"), 0, 0,
         "the file starts with a UTF-8 mark but is not UTF-8"},
    };
    for (const auto& c : cases) {
        const TableImport imported = ImportQuizTable(c.table, ',');
        ASSERT_EQ(imported.problems.size(), 1u)
            << c.name << ": " << imported.problems.front().message.toStdString();
        EXPECT_EQ(imported.problems[0].nRow, c.row) << c.name;
        EXPECT_EQ(imported.problems[0].nColumn, c.column) << c.name;
        EXPECT_TRUE(imported.problems[0].message.contains(QString::fromUtf8(c.words)))
            << c.name << ": " << imported.problems[0].message.toStdString();
    }
    // ASCII with a pair of half-width kana is a Shift-JIS table: "ﾈｺ" stays the two kana.
    const TableImport kana = ImportQuizTable("question,answers,choice1,choice2\r\n\xC8\xBA,1,a,b\r\n", ',');
    ASSERT_TRUE(kana.problems.empty()) << kana.problems.front().message.toStdString();
    EXPECT_EQ(kana.quiz, "1\r\nv1.1:1:2:0:1\r\n\xC8\xBA\r\na\r\n\r\nb\r\n\r\n");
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
    const std::string csv = ExportQuizTable({plain, empty, trueFalse}, ',');
    EXPECT_EQ(csv, "\xEF\xBB\xBF\"問題\",\"正解数\",\"選択肢1\",\"選択肢2\",\"選択肢3\",\"選択肢4\","
                   "\"選択肢5\",\"解説\"\r\n"
                   "\"首都は\n\n\n\",\"1\",\"東京\",\"a,\"\"b\"\"\",\"\",\"\",\"\",\"E1\nE2\"\r\n"
                   "\"\",\"0\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                   "\"\",\"1\",\"×\",\"\",\"\",\"\",\"\",\"\"\r\n");
    const std::string tsv = ExportQuizTable({empty}, '\t');
    EXPECT_NE(tsv.find("\"問題\"\t\"正解数\""), std::string::npos);
}

TEST(QuizTable, DelimiterFollowsTheFileName) {
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.csv")), ',');
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.CSV")), ',');
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.tsv")), '\t');
    EXPECT_EQ(TableDelimiter(QStringLiteral("a.txt")), '\t');
    EXPECT_EQ(TableDelimiter(QStringLiteral("-")), ',');
}

} // namespace
