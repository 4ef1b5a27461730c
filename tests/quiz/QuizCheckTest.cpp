/*
 * Tests for CheckQuizFile that write given bytes to a temporary file, run the checker, and split
 * its standard output into a summary (the last non-empty line) and problem lines, taking each line
 * number from a "….kwz:N: " prefix. A table of cases checks the result code, the reported line
 * numbers, words in the first message and the summary for clean and faulty files. Further tests
 * cover excerpts and byte positions in multi-megabyte lines, the summary's wording for rejected
 * versus misread files, result 2 for unreadable paths, and the bundled sample staying clean.
 */
#include "quiz/QuizCheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What one CheckQuizFile run produced, split up by Check.
struct Outcome {
    // The checker's return value; the tests expect 0 for a clean file, 1 when problems are found
    // and 2 when the file cannot be read.
    int nResult;
    QString error;          // what went to standard error
    std::vector<int> lines; // line numbers of the problems, in the order reported
    QStringList messages;   // every problem, with and without a line number
    // The last non-empty line of standard output; empty when nothing was printed there.
    QString summary;
};

// Runs the checker with standard output captured in a string and standard error in outcome.error,
// then takes the final line as the summary and every line before it as a problem message.
Outcome Check(const QString& path) {
    QString text;
    QTextStream out(&text);
    Outcome outcome;
    QTextStream err(&outcome.error);
    outcome.nResult = CheckQuizFile(path, out, err);
    // QTextStream buffers, so without the flush text could still be empty when it is split.
    out.flush();
    // SkipEmptyParts also drops the empty piece after the final newline, so takeLast yields the
    // last line that has text.
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        outcome.summary = lines.takeLast();
    // For "/tmp/x/quiz.kwz:13: record 2 …" this captures 13; a message without the prefix still
    // goes into messages but adds no line number. Being static, the pattern is built once for all
    // calls.
    static const QRegularExpression numbered(QStringLiteral("^.*\\.kwz:(\\d+): "));
    for (const QString& line : lines) {
        QRegularExpressionMatch match = numbered.match(line);
        if (match.hasMatch())
            outcome.lines.push_back(match.captured(1).toInt());
        outcome.messages << line;
    }
    return outcome;
}

// Writes bytes unchanged, with no newline translation, to quiz.kwz in a fresh temporary folder.
// The folder and file are removed when dir goes out of scope, which is after Check has returned.
Outcome CheckBytes(const std::string& bytes) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("quiz.kwz"));
    QFile file(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    return Check(path);
}

// The two bytes the cases use as a lone choice that the checker accepts as a true/false mark.
const std::string kMaru = "\x81\x9B";
// One plain-form record: the empty line, four question lines, four choices, two explanation lines.
const std::string kPlain = "\r\nQ\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n";
// One header-form record with two choices.
std::string Header(const std::string& header) {
    // The header line, a one-line question Q, choices A and B each followed by an empty second
    // line, and the explanation E.
    return header + "\r\nQ\r\nA\r\n\r\nB\r\n\r\nE\r\n";
}

TEST(QuizCheck, ReportsEachProblemAtItsLine) {
    struct Case {
        const char* name;
        std::string bytes;
        int nResult;
        std::vector<int> lines;
        // Matched with contains, so a fragment is enough; it is not checked for clean cases.
        const char* words; // found in the first problem's message
    } cases[] = {
        {"clean plain and header records", "2\r\n" + kPlain + Header("v1.1:1:2:1:1"), 0, {}, ""},
        {"lines ending in LF alone", "1\n\nQ\n\n\n\nA\nB\nC\nD\nE\n\n", 0, {}, ""},
        {"trailing empty lines", "1\r\n" + kPlain + "\r\n\r\n", 0, {}, ""},
        {"true/false record", "1\r\nv1.1:1:1:1:1\r\nQ\r\n" + kMaru + "\r\n\r\nE\r\n", 0, {}, ""},
        {"mark on a choice's second line", "1\r\nv1.1:1:1:1:1\r\nQ\r\n\r\n" + kMaru + "\r\nE\r\n", 0, {}, ""},
        {"count line without a number", "abc\r\n" + kPlain, 1, {1}, "not a number"},
        {"count 0", "0\r\n" + kPlain, 1, {1}, "gives 0 questions"},
        {"count above the limit", "100001\r\n" + kPlain, 1, {1}, "more than the 100000"},
        {"text after the count", "1abc\r\n" + kPlain, 1, {1}, "reads it as 1"},
        {"record starting with text", "2\r\n" + kPlain + "hello\r\n", 1, {13}, "neither an empty line"},
        {"header after a blank", "1\r\n v1.1:1:2:1:1\r\n", 1, {2}, "first byte of its line"},
        {"header of another version", "1\r\nv1.0:1:2:1:1\r\n", 1, {2}, "neither an empty line"},
        {"header missing numbers",
         "1\r\nv1.1:1:2\r\nQ\r\nA\r\n\r\nB\r\n\r\n",
         1,
         {2, 2},
         "gives 4 of its six"},
        {"header with six choices",
         "1\r\nv1.1:0:6:0:1\r\n" + std::string("a\r\n\r\nb\r\n\r\nc\r\n\r\nd\r\n\r\ne\r\n\r\nf\r\n\r\n"),
         1,
         {2, 2},
         "drops them"},
        {"header with a huge group", "1\r\nv1.1:20000:2:1:1\r\n", 1, {2}, "more than 10000"},
        {"three correct answers", "1\r\n" + Header("v1.1:1:2:1:3"), 1, {2}, "one or two"},
        {"no correct answer", "1\r\n" + Header("v1.1:1:2:1:0"), 1, {2}, "one or two"},
        {"two answers of one choice",
         "1\r\nv1.1:1:1:1:2\r\nQ\r\n" + kMaru + "\r\n\r\nE\r\n",
         1,
         {2},
         "only 1 choice"},
        {"lone choice that is not a mark",
         "1\r\nv1.1:1:1:1:1\r\nQ\r\n" + kMaru + " \r\n\r\nE\r\n",
         1,
         {2},
         "neither exactly"},
        {"file ending inside a record",
         "1\r\n\r\nQ\r\n\r\n\r\n\r\nA\r\nB\r\n",
         1,
         {9},
         "inside record 1 of the 1"},
        {"file ending before records", "3\r\n" + kPlain, 1, {13}, "before record 2 of the 3"},
        {"content after the last record", "1\r\n" + kPlain + kPlain, 1, {13}, "never reads them"},
        {"bytes outside code page 932",
         "1\r\n\r\nQ\xFF\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         1,
         {3},
         "byte 2 (0xFF)"},
        {"a CR inside a line", "1\r\n\r\nQ\rR\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n", 1, {3}, "CR"},
        {"empty file", "", 1, {}, "empty"},
        {"UTF-8 text is read",
         "1\r\n\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         0,
         {},
         ""},
        {"empty question",
         "1\r\nv1.1:0:2:1:1\r\nA\r\n\r\nB\r\n\r\nE\r\n",
         1,
         {2},
         "the question text is empty"},
        {"question of blanks",
         "1\r\nv1.1:2:2:1:1\r\n \x81\x40\r\n\t\r\nA\r\n\r\nB\r\n\r\nE\r\n",
         1,
         {2},
         "the question text is empty"},
        {"choice of only blanks",
         "1\r\nv1.1:1:2:1:1\r\nQ\r\nA\r\n\r\n \r\n\x81\x40\r\nE\r\n",
         1,
         {2},
         "choice 2 holds only blanks"},
        {"header without a choice", "1\r\nv1.1:1:0:1:1\r\nQ\r\nE\r\n", 1, {2}, "has no choice"},
        {"lone ideographic zero",
         "1\r\nv1.1:1:1:1:1\r\nQ\r\n\x81\x5A\r\n\r\nE\r\n",
         1,
         {2},
         "\"〇\" only looks like \"○\""},
        {"ASCII and a pair of half-width kana is Shift-JIS",
         "1\r\n\r\n\xC8\xBA\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         0,
         {},
         ""},
        {"UTF-8 with one Latin-1 byte, read as Shift-JIS",
         "1\r\n\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\ncaf\xE9\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         1,
         {4},
         "the file is UTF-8 up to line 4, column 4, where a byte (0xE9) is not UTF-8; so the program reads"},
        {"UTF-8 with a mark and one Shift-JIS character",
         "\xEF\xBB\xBF"
         "1\r\n\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n\xE6\x97\xA5\x82\xA0\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         1,
         {4},
         "the file is UTF-8 up to line 4, column 2, where a byte (0x82) is not UTF-8; the program shows"},
        {"a mark, then Shift-JIS",
         "\xEF\xBB\xBF"
         "1\r\n\r\n\x93\xFA\x96\x7B\r\n\x93\xFA\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         1,
         {3},
         "the file starts with a UTF-8 mark but is not UTF-8 (the first byte that is not, 0x93, is at column "
         "1)"},
        {"UTF-8 characters outside code page 932, each with its line and column",
         "\xEF\xBB\xBF"
         "1\r\n\r\n\xE6\x97\xA5\xF0\xA0\xAE\xB7\r\n\r\n\r\n\r\nA\xF0\x9F\x98\x80\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
         1,
         {3, 7},
         "column 2: the character \"𠮷\" (U+20BB7) has no code page 932 form"},
    };
    // SCOPED_TRACE adds the case name to every failure raised in this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = CheckBytes(c.bytes);
        // All messages are printed on failure, so the whole report can be seen.
        EXPECT_EQ(outcome.nResult, c.nResult) << outcome.messages.join('\n').toStdString();
        EXPECT_EQ(outcome.lines, c.lines) << outcome.messages.join('\n').toStdString();
        // A clean case must print no problem line and an ": OK" summary; a faulty one must print
        // at least one problem line and a summary that mentions "problem".
        if (c.nResult == 0) {
            EXPECT_TRUE(outcome.messages.isEmpty());
            EXPECT_TRUE(outcome.summary.contains(QStringLiteral(": OK"))) << outcome.summary.toStdString();
        } else {
            // ASSERT returns from the whole test, so a failure here also skips every case after
            // this one.
            ASSERT_FALSE(outcome.messages.isEmpty());
            // fromUtf8 because some expected words hold non-ASCII characters such as the quoted
            // marks.
            EXPECT_TRUE(outcome.messages.first().contains(QString::fromUtf8(c.words)))
                << outcome.messages.first().toStdString();
            EXPECT_TRUE(outcome.summary.contains(QStringLiteral("problem"))) << outcome.summary.toStdString();
        }
    }
}

TEST(QuizCheck, NamesLineAndByteInHugeLines) {
    const std::string a = "\x82\xA0"; // あ
    std::string longText;
    for (int i = 0; i < 1500000; ++i)
        longText += a;
    // The expected excerpt: a quote, the first 40 characters of the line, an ellipsis and a
    // closing quote.
    const QString shown = QStringLiteral("\"") + QString(40, QChar(0x3042)) + QStringLiteral("…\"");

    // A 3 MB question line with a byte outside the code page near its end.
    Outcome outcome =
        CheckBytes("1\r\n\r\nQ\r\n" + longText + "\xFF" + a + "\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n");
    EXPECT_EQ(outcome.lines, std::vector<int>{4});
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_TRUE(outcome.messages.first().contains(QStringLiteral(":4: byte 3000001 (0xFF)")))
        << outcome.messages.first().toStdString();

    // A record starting with a 3 MB line is shown by its first 40 characters.
    outcome = CheckBytes("2\r\n" + kPlain + longText + "\r\n");
    EXPECT_EQ(outcome.lines, std::vector<int>{13});
    ASSERT_FALSE(outcome.messages.isEmpty());
    EXPECT_TRUE(outcome.messages.first().contains(QStringLiteral("record 2 of 2 starts with ") + shown))
        << outcome.messages.first().left(200).toStdString();

    // So is a lone choice whose two lines are long.
    outcome = CheckBytes("1\r\nv1.1:1:1:1:1\r\nQ\r\n" + longText + "\r\n" + longText + "\r\nE\r\n");
    EXPECT_EQ(outcome.lines, std::vector<int>{2});
    ASSERT_FALSE(outcome.messages.isEmpty());
    EXPECT_TRUE(outcome.messages.first().contains(QStringLiteral("its only choice ") + shown))
        << outcome.messages.first().left(200).toStdString();
}

// The summary ends with the file's encoding, after saying either that the program rejects the file
// (a count line that is not a number) or that it reads the file but not as written (a count of 2
// with only one record). The byte-order mark turns the encoding into UTF-8.
TEST(QuizCheck, SummaryTellsRejectedFromMisread) {
    EXPECT_TRUE(
        CheckBytes("abc\r\n").summary.endsWith(QStringLiteral("the program rejects this file, Shift-JIS")));
    EXPECT_TRUE(
        CheckBytes("2\r\n" + kPlain).summary.endsWith(QStringLiteral("but not as written, Shift-JIS")));
    EXPECT_TRUE(CheckBytes("\xEF\xBB\xBF"
                           "2\r\n" +
                           kPlain)
                    .summary.endsWith(QStringLiteral("but not as written, UTF-8")));
}

// A missing path and a folder both return 2 and report on standard error, not in a summary.
TEST(QuizCheck, UnreadableFileGivesTwo) {
    QTemporaryDir dir;
    Outcome missing = Check(dir.filePath(QStringLiteral("missing.kwz")));
    EXPECT_EQ(missing.nResult, 2);
    EXPECT_TRUE(missing.summary.isEmpty()) << missing.summary.toStdString();
    // trimmed drops the newline that ends the error line before the exact comparison.
    EXPECT_EQ(missing.error.trimmed(), QStringLiteral("kepiro: cannot read ") +
                                           dir.filePath(QStringLiteral("missing.kwz")) +
                                           QStringLiteral(": No such file or directory"));
    const Outcome folder = Check(dir.path());
    EXPECT_EQ(folder.nResult, 2);
    EXPECT_TRUE(folder.error.endsWith(QStringLiteral(": it is a folder\n"))) << folder.error.toStdString();
}

// PROJECT_SOURCE_DIR must be defined by the build as a string literal so that it joins the path.
TEST(QuizCheck, SampleQuizIsClean) {
    Outcome outcome = Check(QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz"));
    EXPECT_EQ(outcome.nResult, 0) << outcome.messages.join('\n').toStdString();
    EXPECT_TRUE(outcome.messages.isEmpty());
    static const QRegularExpression counts(
        QStringLiteral(": OK, (\\d+) questions \\((\\d+) plain form, (\\d+) header form\\), Shift-JIS$"));
    QRegularExpressionMatch match = counts.match(outcome.summary);
    ASSERT_TRUE(match.hasMatch()) << outcome.summary.toStdString();
    EXPECT_GE(match.captured(1).toInt(), 30);
    // Every question must be counted in exactly one of the two forms.
    EXPECT_EQ(match.captured(2).toInt() + match.captured(3).toInt(), match.captured(1).toInt());
}

} // namespace
