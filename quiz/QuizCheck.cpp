/*
 * Checks a quiz file the way the document's reader reads it, writing one line per problem and then
 * a summary line to a text stream. CheckQuizFile reads the file. CheckQuizBytes picks the encoding
 * and, for UTF-8, converts the text to code page 932 and first reports unmappable characters and
 * invalid bytes. A Checker then walks the count line and each record, counting problems and noting
 * whether the reader would reject the file. Run returns 0 when it found no problem and 1
 * otherwise, and CheckQuizFile returns 2 when the file cannot be read.
 */
#include "quiz/QuizCheck.h"

#include "platform/core/FileName.h"
#include "platform/core/LineSource.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Lines with bytes outside code page 932 reported one by one before the rest are only counted.
constexpr int kMaxEncodingReports = 10;

// Reads the count line the way the reader does (the C library's atoi: blanks, an optional sign,
// digits) and tells where the number ended.
struct CountLine {
    bool bHasDigits = false;
    int nValue = 0;
    // Index just past the digits, or past the blanks and sign when there are none; any trailing
    // text starts here.
    std::size_t nEnd = 0;
};

CountLine ReadCountLine(std::string_view line) {
    CountLine count;
    std::size_t pos = 0;
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
        ++pos;
    bool negative = false;
    if (pos < line.size() && (line[pos] == '+' || line[pos] == '-'))
        negative = line[pos++] == '-';
    long long number = 0;
    // Digits past INT_MAX are consumed but not added, then the value is clamped, so "3000000000"
    // gives INT_MAX. Unlike the reader's ReadNumber, a sign with no digits still moves nEnd past
    // it.
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) {
        count.bHasDigits = true;
        if (number <= INT_MAX)
            number = number * 10 + (line[pos] - '0');
        ++pos;
    }
    if (negative)
        number = -number;
    count.nValue = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
    count.nEnd = pos;
    return count;
}

bool IsBlank(std::string_view text) {
    // Only spaces and tabs count as blank, and an empty text is blank.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A line is shown by its first characters; only they are decoded, however long the line.
constexpr int kShownCharacters = 40;

// The line as a quiz author would recognise it, shortened.
QString Shown(std::string_view line) {
    return ShownText(line);
}

const std::string_view kMaru = "\x81\x9B", kBatsu = "\x81\x7E";
// Characters that look like "○" but are others: the ideographic zero and the large circle.
const std::string_view kMaruLookalikes[] = {"\x81\x5A", "\x81\xFC"};

// Mirrors each line read the document's reader makes with a single line source, and keeps the
// counters the summary needs.
class Checker {
public:
    // `bytes` in code page 932; `encoding` is what the file was written in, for the summary line.
    Checker(std::string_view bytes, QuizEncoding encoding, const QString& name, QTextStream& out)
        : m_bytes(bytes), m_encoding(encoding), m_name(name), m_out(out), m_lines(bytes) {}

    // Characters of a UTF-8 file that code page 932 cannot hold, reported before the rest.
    void ReportUnmappable(std::string_view utf8, const std::vector<std::size_t>& offsets);
    // Bytes that are not UTF-8 in a file meant as UTF-8: one report at the first, instead of one
    // for each line they garble.
    void ReportUtf8Fault(std::string_view utf8, const Utf8Fault& fault);
    int Run();

private:
    // The next line as a view into the file's bytes.
    std::string_view ReadLine();
    void Report(int line, const QString& message);
    void Reject(int line, const QString& message);
    void CheckRecord(int t, int nCount, std::string_view first);
    void CheckHeader(int t, int line, std::string_view first);
    void CountFollowingContent(int nCount);
    QString EncodingName() const {
        return m_encoding == QuizEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Shift-JIS");
    }

    std::string_view m_bytes;
    QuizEncoding m_encoding;
    QString m_name;
    QTextStream& m_out;
    StringLineSource m_lines;
    bool m_bRejected = false;
    // Set by ReportUtf8Fault. After it is set, the per-line code page check is skipped and
    // unmappable offsets at invalid bytes are not reported, since the one fault report covers
    // them.
    bool m_bUtf8Fault = false;
    int m_nProblems = 0;
    int m_nEncodingLines = 0;
    // The line number of the first read past the end, or 0 while the file has not run out.
    int m_nFirstMissingLine = 0;
    int m_nRecord = 0;
    // True only while a record's first line is read, so the first missing line can tell an end
    // between records from one inside a record.
    bool m_bRecordStart = false;
    int m_nRecordAtEnd = 0;
    bool m_bEndBetweenRecords = false;
    int m_nPlain = 0;
    int m_nHeader = 0;
};

std::string_view Checker::ReadLine() {
    // A read past the end is only noted, once, together with the record being read at that point;
    // its line is not checked.
    bool missing = m_lines.AtEnd();
    std::string_view line = m_lines.ReadLineView();
    int number = m_lines.LineNumber();
    if (missing) {
        if (!m_nFirstMissingLine) {
            m_nFirstMissingLine = number;
            m_nRecordAtEnd = m_nRecord;
            m_bEndBetweenRecords = m_bRecordStart;
        }
        return line;
    }
    std::size_t bad = m_bUtf8Fault ? std::string::npos : FirstInvalidCp932(line);
    if (bad != std::string::npos) {
        // Every bad line is counted, but only the first kMaxEncodingReports are reported; Run adds
        // one report for the rest.
        if (++m_nEncodingLines <= kMaxEncodingReports) {
            unsigned char byte = static_cast<unsigned char>(line[bad]);
            Report(number,
                   QStringLiteral("byte %1 (0x%2) is not valid code page 932 (Shift-JIS); the program "
                                  "shows it as a broken character")
                       .arg(bad + 1)
                       .arg(QString::number(byte, 16).toUpper().rightJustified(2, u'0')));
        }
    }
    // A CR still in the line was not part of a line break, and each such line gets one report.
    if (line.find('\r') != std::string::npos)
        Report(number, QStringLiteral("a CR not followed by LF stays in the line; end lines with CR LF"));
    return line;
}

void Checker::Report(int line, const QString& message) {
    ++m_nProblems;
    // A line of 0 or below gives a report for the whole file, without a line number.
    if (line > 0)
        m_out << m_name << ':' << line << ": " << message << '\n';
    else
        m_out << m_name << ": " << message << '\n';
}

void Checker::Reject(int line, const QString& message) {
    m_bRejected = true;
    Report(line, message + QStringLiteral("; the program rejects the file (\"kwzファイルじゃありません\")"));
}

int Checker::Run() {
    // An empty file, and one starting with either UTF-16 byte order mark, ends the check at once
    // with one problem and no record checks.
    if (m_bytes.empty()) {
        Report(0, QStringLiteral("the file is empty; the program does not read it"));
        m_out << m_name << QStringLiteral(": 1 problem, not a quiz\n");
        return 1;
    }
    if (m_bytes.compare(0, 2, "\xFF\xFE") == 0 || m_bytes.compare(0, 2, "\xFE\xFF") == 0) {
        Report(0,
               QStringLiteral("the file looks like UTF-16; save it as Shift-JIS (code page 932), for example "
                              "with: iconv -f UTF-16 -t CP932 '%1' > converted.kwz")
                   .arg(m_name));
        m_out << m_name << QStringLiteral(": 1 problem, not a quiz\n");
        return 1;
    }
    const std::string_view countLine = ReadLine();
    const CountLine count = ReadCountLine(countLine);
    // The checks follow the reader: no digits reads as 0 and rejects, and a count below 1 or above
    // kMaxQuestions rejects. Text after a valid number is only reported, since the reader takes
    // the number alone. Example: "12abc" gives 12 questions and one problem.
    if (!count.bHasDigits) {
        Reject(1, QStringLiteral("the count line %1 is not a number").arg(Shown(countLine)));
    } else if (count.nValue < 1) {
        Reject(1, QStringLiteral("the count line gives %1 questions").arg(count.nValue));
    } else if (count.nValue > CKEPIRODoc::kMaxQuestions) {
        Reject(1, QStringLiteral("the count line gives %1 questions, more than the %2 a quiz may hold")
                      .arg(count.nValue)
                      .arg(CKEPIRODoc::kMaxQuestions));
    } else if (!IsBlank(countLine.substr(count.nEnd))) {
        Report(1, QStringLiteral("the count line %1 has text after its number; the program reads it as %2")
                      .arg(Shown(countLine))
                      .arg(count.nValue));
    }

    int nRead = 0;
    if (!m_bRejected) {
        // The loop stops after the record that rejected the file, as the reader's load stops
        // there.
        for (int t = 0; t < count.nValue && !m_bRejected; ++t) {
            m_nRecord = t;
            m_bRecordStart = true;
            std::string_view first = ReadLine();
            m_bRecordStart = false;
            CheckRecord(t, count.nValue, first);
            nRead = t + 1;
        }
    }
    // Names where the file ran out and which records the reader fills with empty texts. Example:
    // with a count of 3 and the end at record 2's first line, "records 2 to 3" is reported. Ending
    // inside record 2 gives "record 3" instead. Ending inside record 3 adds no outcome.
    if (!m_bRejected && m_nFirstMissingLine) {
        const int nRecord = m_nRecordAtEnd + 1;
        // Only %1 is filled here; %2, the count, is filled by the call in the report below.
        QString where = m_bEndBetweenRecords
                            ? QStringLiteral("before record %1 of the %2 the count line gives").arg(nRecord)
                            : QStringLiteral("inside record %1 of the %2 the count line gives").arg(nRecord);
        const int nFirstEmpty = m_bEndBetweenRecords ? nRecord : nRecord + 1;
        QString outcome;
        if (nFirstEmpty == count.nValue)
            outcome = QStringLiteral("; record %1 becomes a question with empty texts").arg(nFirstEmpty);
        else if (nFirstEmpty < count.nValue)
            outcome = QStringLiteral("; records %1 to %2 become questions with empty texts")
                          .arg(nFirstEmpty)
                          .arg(count.nValue);
        Report(m_nFirstMissingLine,
               QStringLiteral("the file ends here, %1; the program reads the missing lines as "
                              "empty%2")
                   .arg(where.arg(count.nValue), outcome));
    }
    // Trailing content is looked for only when every record was checked and none rejected the
    // file.
    if (!m_bRejected && nRead == count.nValue)
        CountFollowingContent(count.nValue);

    if (m_nEncodingLines > kMaxEncodingReports)
        Report(0, QStringLiteral("%1 more lines hold bytes that are not valid code page 932")
                      .arg(m_nEncodingLines - kMaxEncodingReports));

    // A summary line is written in both cases.
    if (m_nProblems == 0) {
        m_out << m_name
              << QStringLiteral(": OK, %1 %2 (%3 plain form, %4 header form), %5\n")
                     .arg(count.nValue)
                     .arg(count.nValue == 1 ? QStringLiteral("question") : QStringLiteral("questions"))
                     .arg(m_nPlain)
                     .arg(m_nHeader)
                     .arg(EncodingName());
        return 0;
    }
    m_out << m_name
          << QStringLiteral(": %1 %2, %3, %4\n")
                 .arg(m_nProblems)
                 .arg(m_nProblems == 1 ? QStringLiteral("problem") : QStringLiteral("problems"))
                 .arg(m_bRejected ? QStringLiteral("the program rejects this file")
                                  : QStringLiteral("the program reads it, but not as written"))
                 .arg(EncodingName());
    return 1;
}

void Checker::CheckRecord(int t, int nCount, std::string_view first) {
    // Taken after the record's first line was read, so it is that line's number.
    const int line = m_lines.LineNumber();
    if (IsHeaderLine(first)) {
        ++m_nHeader;
        CheckHeader(t, line, first);
        return;
    }
    if (first.empty()) {
        ++m_nPlain;
        // A plain record takes ten more lines, as the reader reads them: four question lines, four
        // choices and two explanation lines.
        for (int i = 0; i < 10; ++i)
            ReadLine();
        return;
    }
    QString hint;
    // The hints look at the line with leading blanks and tabs removed. A line of only blanks trims
    // to empty, because the npos of find_first_not_of is cut down to the size.
    std::string_view trimmed = first.substr(std::min(first.find_first_not_of(" \t"), first.size()));
    if (trimmed.compare(0, 4, "v1.1") == 0)
        hint = QStringLiteral(" (a header starts at the first byte of its line)");
    else if (trimmed.empty())
        hint = QStringLiteral(" (it holds only blanks; a plain-form record starts with an empty line)");
    else if (first[0] == 'v')
        hint = QStringLiteral(" (headers start with \"v1.1\")");
    else
        hint = QStringLiteral(" (is the count line right? the file has a record too few before this one, or "
                              "a record before it has more lines than its form takes)");
    Reject(line,
           QStringLiteral("record %1 of %2 starts with %3, neither an empty line nor a \"v1.1\" header%4")
               .arg(t + 1)
               .arg(nCount)
               .arg(Shown(first))
               .arg(hint));
}

void Checker::CheckHeader(int t, int line, std::string_view first) {
    const QuizHeader header = ReadHeader(first);
    const QString record = QStringLiteral("record %1: ").arg(t + 1);
    // A short header is still read, with 0 for each missing number. Example: "v1.1:3:2:1" reads
    // five numbers and gives 0 answers, which CheckQuestionCounts then reports.
    if (header.nNumbersRead < 6)
        Report(line, record + QStringLiteral("the header %1 gives %2 of its six numbers (v1.1:Q:C:E:A); the "
                                             "program takes 0 for each one missing")
                                  .arg(Shown(first))
                                  .arg(header.nNumbersRead));
    for (const QuestionProblem& problem : CheckQuestionCounts(header)) {
        // A rejecting problem, which only a group above kMaxGroupLines gives, ends the record
        // before its lines are read, as the reader stops there too.
        if (problem.bRejects) {
            Reject(line, record + problem.message);
            return;
        }
        Report(line, record + problem.message);
    }

    bool questionBlank = true;
    // ReadLine comes first in the condition, so every question line is consumed even after one has
    // proved not blank.
    for (int i = 0; i < header.nQuestionLines; ++i)
        questionBlank = IsBlankText(ReadLine()) && questionBlank;
    // A choice is its two lines joined, as the reader joins them; past the fifth it is dropped.
    std::vector<std::string> choices;
    // Two lines are read for every choice, dropped ones included, which keeps the line count in
    // step with the reader.
    for (int k = 0; k < header.nChoices; ++k) {
        const std::string_view start = ReadLine();
        const std::string_view end = ReadLine();
        if (k < 5)
            choices.push_back(std::string(start).append(end));
    }
    for (int i = 0; i < header.nExplanationLines; ++i)
        ReadLine();
    for (const QuestionProblem& problem : CheckQuestionTexts(questionBlank, choices, header.nAnswers))
        Report(line, record + problem.message);
}

void Checker::CountFollowingContent(int nCount) {
    if (m_lines.AtEnd())
        return;
    // Trailing empty lines are harmless; anything else after the last record is never read.
    const int start = m_lines.LineNumber() + 1;
    int nonEmpty = 0;
    while (!m_lines.AtEnd())
        if (!m_lines.ReadLineView().empty())
            ++nonEmpty;
    if (nonEmpty)
        Report(start,
               QStringLiteral("%1 non-empty lines follow the last of the %2 records the count line gives; "
                              "the program never reads them (is the count line right?)")
                   .arg(nonEmpty)
                   .arg(nCount));
}

void Checker::ReportUnmappable(std::string_view utf8, const std::vector<std::size_t>& offsets) {
    // Line and column come from scanning the UTF-8 text, carrying the scanned position and the
    // line from one offset to the next.
    int line = 1;
    std::size_t lineStart = 0, scanned = 0;
    for (std::size_t offset : offsets) {
        // A byte that is no UTF-8 at all has been reported as the file's fault.
        if (m_bUtf8Fault && Utf8SequenceLength(utf8, offset) == 0)
            continue;
        for (; scanned < offset; ++scanned)
            if (utf8[scanned] == '\n')
                ++line, lineStart = scanned + 1;
        // The column counts characters, as an editor shows them: every byte but a continuation.
        int column = 1;
        // Example: in the line "aé", an offset at the byte after é gives column 3, since é's
        // second byte is a continuation byte.
        for (std::size_t i = lineStart; i < offset; ++i)
            column += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
        Report(line,
               QStringLiteral("column %1: the character %2 has no code page 932 form; the program shows "
                              "\"〓\" in its place")
                   .arg(column)
                   .arg(DescribeUtf8Character(utf8, offset)));
    }
}

void Checker::ReportUtf8Fault(std::string_view utf8, const Utf8Fault& fault) {
    // The flag is set before the report, so later line reads skip their code page checks.
    m_bUtf8Fault = true;
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < fault.nOffset; ++i)
        if (utf8[i] == '\n')
            ++line, lineStart = i + 1;
    int column = 1;
    for (std::size_t i = lineStart; i < fault.nOffset; ++i)
        column += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    // The byte is shown as two upper-case hex digits, so 10 gives 0A.
    const QString byte = QString::number(static_cast<unsigned char>(utf8[fault.nOffset]), 16)
                             .toUpper()
                             .rightJustified(2, u'0');
    // Three cases: a UTF-8 mark on a file that is not UTF-8, a UTF-8 file with one bad byte, and a
    // file read as Shift-JIS because of such a byte.
    if (fault.kind == Utf8Fault::Kind::MarkButNotUtf8)
        Report(line,
               QStringLiteral("the file starts with a UTF-8 mark but is not UTF-8 (the first byte that is "
                              "not, 0x%1, is at column %2); the program shows \"〓\" for every such byte "
                              "(a Shift-JIS file must not start with the mark)")
                   .arg(byte)
                   .arg(column));
    else if (m_encoding == QuizEncoding::Utf8)
        Report(line, QStringLiteral("the file is UTF-8 up to line %1, column %2, where a byte (0x%3) is not "
                                    "UTF-8; the program shows \"〓\" in its place")
                         .arg(line)
                         .arg(column)
                         .arg(byte));
    else
        Report(line, QStringLiteral("the file is UTF-8 up to line %1, column %2, where a byte (0x%3) is not "
                                    "UTF-8; so the program reads the whole file as Shift-JIS and garbles its "
                                    "Japanese text")
                         .arg(line)
                         .arg(column)
                         .arg(byte));
}

} // namespace

bool IsBlankText(std::string_view cp932) {
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp932[i]);
        // Spaces, tabs, CR, LF and the two-byte pair 0x81 0x40 count as blank. Anything else makes
        // the text not blank, including a lone 0x81 at the end.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == 0x81 && i + 1 < cp932.size() && cp932[i + 1] == '\x40') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

QString ShownText(std::string_view cp932) {
    return QStringLiteral("\"%1\"").arg(FromCp932Start(cp932, kShownCharacters));
}

QString ShownText(const QString& text) {
    // Longer texts keep their first kShownCharacters UTF-16 code units, followed by an ellipsis.
    if (text.size() <= kShownCharacters)
        return QStringLiteral("\"%1\"").arg(text);
    return QStringLiteral("\"%1…\"").arg(text.left(kShownCharacters));
}

std::vector<QuestionProblem> CheckQuestionCounts(const QuizHeader& header) {
    using Part = QuestionProblem::Part;
    std::vector<QuestionProblem> problems;
    const int counts[3] = {header.nQuestionLines, header.nChoices, header.nExplanationLines};
    const char* names[3] = {"question lines", "choices", "explanation lines"};
    const Part parts[3] = {Part::Question, Part::Choice, Part::Explanation};
    for (int i = 0; i < 3; ++i) {
        // A group above kMaxGroupLines, checked in the order question lines, choices, explanation
        // lines, returns that one rejecting problem alone. Negative sizes are reported, and
        // checking goes on.
        if (counts[i] > CKEPIRODoc::kMaxGroupLines)
            return {{parts[i], 0, true,
                     QStringLiteral("%1 %2, more than %3")
                         .arg(counts[i])
                         .arg(QLatin1String(names[i]))
                         .arg(CKEPIRODoc::kMaxGroupLines),
                     true}};
        if (counts[i] < 0)
            problems.push_back({parts[i], 0, false,
                                QStringLiteral("the header gives %1 %2; the program reads none")
                                    .arg(counts[i])
                                    .arg(QLatin1String(names[i]))});
    }
    // Index 5 marks the sixth choice, the first one dropped.
    if (header.nChoices > 5)
        problems.push_back({Part::Choice, 5, false,
                            QStringLiteral("%1 choices, but a question holds five; the program reads past "
                                           "choices 6 to %1 and drops them")
                                .arg(header.nChoices)});
    // Only an answer count of 1 or 2 is then compared with the number of choices below.
    if (header.nAnswers != 1 && header.nAnswers != 2)
        problems.push_back({Part::Answers, 0, false,
                            QStringLiteral("%1 correct answers; a question is answered with one or two")
                                .arg(header.nAnswers),
                            true});
    // A question with no choice gets that report alone. Otherwise more answers than choices is a
    // problem, for example 2 answers with 1 choice.
    if (header.nChoices == 0)
        problems.push_back({Part::Choice, 0, false, QStringLiteral("the question has no choice"), true});
    else if ((header.nAnswers == 1 || header.nAnswers == 2) && header.nAnswers > header.nChoices)
        problems.push_back(
            {Part::Answers, 0, false,
             QStringLiteral("%1 correct answers but only %2 %3")
                 .arg(header.nAnswers)
                 .arg(header.nChoices)
                 .arg(header.nChoices == 1 ? QStringLiteral("choice") : QStringLiteral("choices")),
             true});
    return problems;
}

std::vector<QuestionProblem> CheckQuestionTexts(bool questionBlank, const std::vector<std::string>& choices,
                                                int nAnswers) {
    using Part = QuestionProblem::Part;
    std::vector<QuestionProblem> problems;
    if (questionBlank)
        problems.push_back({Part::Question, 0, false,
                            QStringLiteral("the question text is empty; the drill shows only its number"),
                            true});
    // An empty choice is not reported here; one with text made only of blanks is.
    for (std::size_t k = 0; k < choices.size(); ++k)
        if (!choices[k].empty() && IsBlankText(choices[k]))
            problems.push_back({Part::Choice, static_cast<int>(k), false,
                                QStringLiteral("choice %1 holds only blanks; the drill shows an empty "
                                               "button for it")
                                    .arg(k + 1)});
    // A lone choice is completed to a true/false pair only when it is exactly "○" or "×".
    if (choices.size() == 1 && nAnswers == 1 && choices[0] != kMaru && choices[0] != kBatsu) {
        QString hint;
        for (std::string_view lookalike : kMaruLookalikes)
            if (choices[0] == lookalike)
                hint = QStringLiteral(" (%1 only looks like \"○\")").arg(ShownText(lookalike));
        problems.push_back({Part::Choice, 0, false,
                            QStringLiteral("its only choice %1 is neither exactly \"○\" nor exactly \"×\", "
                                           "so it is shown alone and is always right%2")
                                .arg(ShownText(choices[0]), hint)});
    }
    return problems;
}

std::vector<QuestionProblem> CheckChoiceCells(const std::vector<std::string>& cells) {
    using Part = QuestionProblem::Part;
    std::vector<QuestionProblem> problems;
    // filled is one past the last non-empty cell, so only empty cells before it are reported.
    // Example: {"a", "", "b", ""} gives filled 3 and reports choice 2 only.
    std::size_t filled = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].find_first_of("\r\n") != std::string::npos)
            problems.push_back({Part::Choice, static_cast<int>(k), false,
                                QStringLiteral("a choice is one line; this one has a line break"), true});
        if (!cells[k].empty())
            filled = k + 1;
    }
    for (std::size_t k = 0; k < filled; ++k)
        if (cells[k].empty())
            problems.push_back(
                {Part::Choice, static_cast<int>(k), false,
                 QStringLiteral(
                     "choice %1 is empty but a later choice is not; the correct choices come first "
                     "and empty ones last")
                     .arg(k + 1),
                 true});
    return problems;
}

QString UnmappableCharacterMessage(std::string_view utf8, std::size_t offset) {
    return QStringLiteral("the character %1 cannot be written in a quiz file (code page 932)")
        .arg(DescribeUtf8Character(utf8, offset));
}

int CheckQuizBytes(std::string_view bytes, const QString& name, QTextStream& out) {
    // The fault is found on the bytes as given, mark included, so on the UTF-8 path its offset is
    // moved back by the mark's length.
    const Utf8Fault fault = FindUtf8Fault(bytes);
    // A UTF-8 file is checked as the reader sees it: converted to code page 932 line for line.
    if (DetectQuizEncoding(bytes) == QuizEncoding::Utf8) {
        const std::size_t mark = Utf8BomLength(bytes);
        bytes.remove_prefix(mark);
        std::vector<std::size_t> unmappable;
        const std::string converted = Utf8ToCp932(bytes, &unmappable);
        Checker checker(converted, QuizEncoding::Utf8, name, out);
        // These reports come before Run, so they head the output.
        if (fault.kind != Utf8Fault::Kind::None)
            checker.ReportUtf8Fault(bytes, {fault.kind, fault.nOffset - mark});
        checker.ReportUnmappable(bytes, unmappable);
        return checker.Run();
    }
    Checker checker(bytes, QuizEncoding::ShiftJis, name, out);
    // On the Shift-JIS path a fault is reported only when its kind is StrayBytes.
    if (fault.kind == Utf8Fault::Kind::StrayBytes)
        checker.ReportUtf8Fault(bytes, fault);
    return checker.Run();
}

int CheckQuizFile(const QString& path, QTextStream& out, QTextStream& err) {
    QString reason;
    QByteArray data;
    // A file that cannot be read gets a message on err and status 2, apart from the 0 and 1 of a
    // finished check.
    if (!ReadRegularFile(path, data, &reason)) {
        err << QStringLiteral("kepiro: cannot read ") << ShownFileName(path) << QStringLiteral(": ") << reason
            << Qt::endl;
        return 2;
    }
    return CheckQuizBytes(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                          ShownFileName(path), out);
}
