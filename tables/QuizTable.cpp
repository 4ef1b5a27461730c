/*
 * Reads a table of questions, as delimited text or as a spreadsheet's cells, into a quiz file in
 * the header-record form, and writes quizzes back out as UTF-8 tables. On import, an Importer
 * settles the encoding and the delimiter, parses the rows with libcsv, and maps the header row's
 * names to columns. It then turns each data row into a code page 932 QuizRow, checks it with
 * CheckQuizRow, and appends its record. Every problem goes into one TableImport with its row and
 * column, and the quiz text is built only when that list stays empty. Export runs through
 * QuizTableRows and quotes every cell with WriteCell.
 */
#include "tables/QuizTable.h"

#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizCheck.h"
#include "quiz/QuizEncoding.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <csv.h>
#include <optional>

namespace {

// The order is the export's column order and the index into both name arrays and into m_columnOf;
// kColumns is the count.
enum Column { kQuestion, kAnswers, kChoice1, kChoice2, kChoice3, kChoice4, kChoice5, kExplanation, kColumns };
// Ties the count to the header's kTableColumns, so QuizTableRows' arrays line up with these
// indexes.
static_assert(kColumns == kTableColumns);

const std::array<QString, kColumns> kJapaneseNames = {QStringLiteral("問題"),    QStringLiteral("正解数"),
                                                      QStringLiteral("選択肢1"), QStringLiteral("選択肢2"),
                                                      QStringLiteral("選択肢3"), QStringLiteral("選択肢4"),
                                                      QStringLiteral("選択肢5"), QStringLiteral("解説")};
const std::array<QString, kColumns> kEnglishNames = {
    QStringLiteral("question"), QStringLiteral("answers"),    QStringLiteral("choice1"),
    QStringLiteral("choice2"),  QStringLiteral("choice3"),    QStringLiteral("choice4"),
    QStringLiteral("choice5"),  QStringLiteral("explanation")};

// Full-width letters and digits name a column as their half-width forms do ("選択肢１").
QString HalfWidth(const QString& text) {
    // NFKC also turns other compatibility forms into their plain ones, and trimmed() drops
    // surrounding blanks, so " 選択肢１ " matches "選択肢1".
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

// A Japanese name must match exactly after HalfWidth, while an English one may differ in case: "
// Choice2 " gives kChoice2, and an unknown name gives nullopt.
std::optional<Column> ColumnNamed(const QString& name) {
    const QString trimmed = HalfWidth(name);
    for (int c = 0; c < kColumns; ++c)
        if (trimmed == kJapaneseNames[c] || trimmed.compare(kEnglishNames[c], Qt::CaseInsensitive) == 0)
            return static_cast<Column>(c);
    return std::nullopt;
}

// libcsv's callbacks fill this: fields gather in `current` until a row ends and moves them into
// `rows`.
struct Rows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> current;
};

void OnField(void* data, std::size_t length, void* user) {
    // The field is not NUL-terminated, so exactly `length` bytes are copied.
    static_cast<Rows*>(user)->current.emplace_back(static_cast<const char*>(data), length);
}

// The int is the character that ended the row, which is not needed here.
void OnRowEnd(int, void* user) {
    auto* rows = static_cast<Rows*>(user);
    rows->rows.push_back(std::move(rows->current));
    // A moved-from vector is left in a valid but unspecified state, so it is cleared before the
    // next row's fields arrive.
    rows->current.clear();
}

// Cells keep their blanks: a question may begin with one.
int NoSpace(unsigned char) {
    return 0;
}

// The cells of the first row as `delimiter` splits it; none when the row cannot be read so. Only
// the lines up to the end of the row are parsed.
std::vector<std::string> FirstRow(std::string_view table, char delimiter) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return {};
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, NoSpace);
    Rows rows;
    bool failed = false;
    // A quoted cell that spans lines carries over between calls, because the parser keeps its
    // state. The loop stops once a row is complete or a call fails.
    for (std::size_t pos = 0; pos < table.size() && rows.rows.empty() && !failed;) {
        // This gives the end of the line, including its LF. With no further LF it is the end of
        // the table: for "a,b\nc", the first pass takes "a,b\n", ending at 4, and the next takes
        // "c", ending at 5.
        const std::size_t end = std::min(table.find('\n', pos), table.size() - 1) + 1;
        // csv_parse returns the number of bytes it consumed, and under CSV_STRICT anything short
        // of the whole line means a parse error.
        failed = csv_parse(&parser, table.data() + pos, end - pos, OnField, OnRowEnd, &rows) != end - pos;
        pos = end;
    }
    // A table of one line without a final line break only completes its row at csv_fini.
    if (!failed && rows.rows.empty())
        failed = csv_fini(&parser, OnField, OnRowEnd, &rows) != 0;
    csv_free(&parser);
    // An empty result counts as no column names for ChooseDelimiter.
    if (failed || rows.rows.empty())
        return {};
    return std::move(rows.rows.front());
}

// After the file name's own delimiter, candidates are tried in this order, and the earlier one
// keeps a tie.
const char kDelimiters[] = {',', '\t', ';'};

QString DelimiterName(char delimiter) {
    // Only the three kDelimiters reach this function, so anything other than a comma or a tab is
    // the semicolon.
    return delimiter == ','    ? QStringLiteral("comma")
           : delimiter == '\t' ? QStringLiteral("tab")
                               : QStringLiteral("semicolon");
}

// A cell's lines: CR LF and a lone CR end a line as LF does.
std::vector<std::string> CellLines(const std::string& cell) {
    // "a\r\nb\rc" gives {"a","b","c"}, and "a\n" gives {"a",""}. An empty cell gives no lines at
    // all rather than one empty line.
    std::vector<std::string> lines;
    if (cell.empty())
        return lines;
    std::string line;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\r' || cell[i] == '\n') {
            if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n')
                ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += cell[i];
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

QString ColumnLetters(int column) {
    QString letters;
    // Bijective base 26: 26 gives "Z", and 27 gives 'A' from (27-1)%26, then n=1 gives another
    // 'A', making "AA". Zero or a negative number gives an empty string.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Run and RunCells move m_result out, so each Importer serves one import. ReadHeader fills
// m_columnOf, which Cell and AddRecord read.
class Importer {
public:
    // `delimiter` is what the file's name suggests; the header row has the last word.
    Importer(std::string_view table, char delimiter) : m_table(table), m_delimiter(delimiter) {}
    TableImport Run();
    // Checks rows of cells that are UTF-8 already, as a spreadsheet's reader gives them, after the
    // problems that reader found in them.
    TableImport RunCells(const std::vector<std::vector<std::string>>& rows,
                         std::vector<TableProblem> problems);

private:
    // Rows and columns count from 1, and 0 stands for the whole row or the whole table.
    void Problem(int row, int column, const QString& message) {
        m_result.problems.push_back({row, column, message});
    }
    // Settles the delimiter from the header row: the one that splits it into the most column
    // names. False, with a problem, when no delimiter gives one.
    bool ChooseDelimiter();
    // Parses the whole table into `rows` with the settled delimiter. On failure it keeps the rows
    // read so far and records where reading stopped.
    bool Parse(Rows& rows);
    TableImport CheckRows(const std::vector<std::vector<std::string>>& rows);
    bool ReadHeader(const std::vector<std::string>& header);
    // Reports a cell of a UTF-8 table that holds bytes that are not UTF-8; the first such cell
    // says where the table stops being UTF-8.
    bool CheckUtf8(const std::string& cell, int rowNumber, int column);
    // The cell in code page 932, or a problem for what it cannot be.
    std::string Cell(const std::vector<std::string>& row, int rowNumber, Column column);
    void AddRecord(const std::vector<std::string>& row, int rowNumber);
    // m_bUtf8 must be settled before the first call, since ChooseDelimiter and ReadHeader decode
    // through it.
    QString Decode(const std::string& bytes) const {
        return m_bUtf8 ? QString::fromUtf8(bytes) : FromCp932(bytes);
    }

    // A view only, so the caller's bytes must outlive Run. Run drops the byte-order mark from its
    // front.
    std::string_view m_table;
    char m_delimiter;
    bool m_bUtf8 = false;
    // Only the first stray byte gets the long message that says where UTF-8 stops.
    bool m_bStrayReported = false;
    std::array<int, kColumns> m_columnOf{}; // 0 = absent, else the column number from 1
    // Data cells past this count belong to no named column and are reported by AddRecord.
    int m_nHeaderCells = 0;
    // Header-form records, appended only while the import has no problems.
    std::string m_records;
    TableImport m_result;
};

bool Importer::Parse(Rows& rows) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return false;
    csv_set_delim(&parser, static_cast<unsigned char>(m_delimiter));
    csv_set_space_func(&parser, NoSpace);
    // One call takes the whole table, and csv_fini then completes a last row that has no final
    // line break.
    const bool parsed =
        csv_parse(&parser, m_table.data(), m_table.size(), OnField, OnRowEnd, &rows) == m_table.size() &&
        csv_fini(&parser, OnField, OnRowEnd, &rows) == 0;
    if (!parsed)
        Problem(
            static_cast<int>(rows.rows.size()) + 1, 0,
            QStringLiteral("the table cannot be read past here: %1 (a quotation mark inside a cell must be "
                           "doubled, and a quoted cell must end with one; cells are separated by a %2)")
                .arg(QString::fromLatin1(csv_strerror(csv_error(&parser))), DelimiterName(m_delimiter)));
    csv_free(&parser);
    return parsed;
}

bool Importer::ReadHeader(const std::vector<std::string>& header) {
    // The result is true only when this call adds no problem, whatever was reported before it.
    const std::size_t before = m_result.problems.size();
    m_nHeaderCells = static_cast<int>(header.size());
    for (int i = 0; i < m_nHeaderCells; ++i) {
        const std::string& cell = header[static_cast<std::size_t>(i)];
        // A cell with bytes that are not UTF-8 is reported by CheckUtf8 and is not matched as a
        // name.
        if (m_bUtf8 && !CheckUtf8(cell, 1, i + 1))
            continue;
        const QString name = Decode(cell);
        const auto column = ColumnNamed(name);
        if (!column) {
            Problem(
                1, i + 1,
                QStringLiteral("unknown column name %1; the names are 問題, 正解数, 選択肢1 to 選択肢5 and "
                               "解説 (or question, answers, choice1 to choice5 and explanation)")
                    .arg(ShownText(name)));
        } else if (m_columnOf[*column]) {
            Problem(1, i + 1,
                    QStringLiteral("the column %1 is named twice (first in column %2)")
                        .arg(ShownText(name), ColumnLetters(m_columnOf[*column])));
        } else {
            // A name used twice keeps its first column.
            m_columnOf[*column] = i + 1;
        }
    }
    // Only these two columns are required. A missing choice or explanation column makes Cell
    // return empty text.
    for (Column required : {kQuestion, kAnswers})
        if (!m_columnOf[required])
            Problem(1, 0,
                    QStringLiteral("the header row has no column \"%1\"").arg(kJapaneseNames[required]));
    return m_result.problems.size() == before;
}

bool Importer::CheckUtf8(const std::string& cell, int rowNumber, int column) {
    // This is the offset of the first bad byte, or npos.
    const std::size_t bad = FirstInvalidUtf8(cell);
    if (bad == std::string::npos)
        return true;
    const QString byte =
        QString::number(static_cast<unsigned char>(cell[bad]), 16).toUpper().rightJustified(2, u'0');
    if (m_bStrayReported) {
        Problem(rowNumber, column, QStringLiteral("a byte (0x%1) is not UTF-8").arg(byte));
    } else {
        m_bStrayReported = true;
        Problem(
            rowNumber, column,
            QStringLiteral("the table is UTF-8 up to row %1, column %2, where a byte (0x%3) is not UTF-8; "
                           "save the table as UTF-8 again or mend that cell")
                .arg(rowNumber)
                .arg(ColumnLetters(column), byte));
    }
    return false;
}

bool Importer::ChooseDelimiter() {
    // Strict `>` below keeps the earlier candidate on a tie. For a ".txt" name with the header
    // "問題,正解数,選択肢1", tab finds 0 names because the whole row is one cell, comma finds 3, so comma
    // wins.
    char best = m_delimiter;
    int bestNames = 0;
    // The name's own delimiter first, so that it wins a tie.
    std::vector<char> candidates{m_delimiter};
    for (char delimiter : kDelimiters)
        if (delimiter != m_delimiter)
            candidates.push_back(delimiter);
    for (char delimiter : candidates) {
        int names = 0;
        for (const std::string& cell : FirstRow(m_table, delimiter))
            names += ColumnNamed(Decode(cell)).has_value();
        if (names > bestNames)
            best = delimiter, bestNames = names;
    }
    if (bestNames == 0) {
        // Only the first line is shown. With no line break, find gives npos and substr keeps the
        // whole table.
        std::string_view header = m_table.substr(0, m_table.find_first_of("\r\n"));
        const QString shown =
            m_bUtf8 ? ShownText(QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size())))
                    : ShownText(header);
        Problem(1, 0,
                QStringLiteral("the header row %1 does not split into column names at a comma, a tab or a "
                               "semicolon; its cells name the columns 問題, 正解数, 選択肢1 to 選択肢5 and "
                               "解説 (or question, answers, choice1 to choice5 and explanation)")
                    .arg(shown));
        return false;
    }
    m_delimiter = best;
    return true;
}

std::string Importer::Cell(const std::vector<std::string>& row, int rowNumber, Column column) {
    // Rows may be shorter than the header row, so an absent column and a short row both give empty
    // text.
    const int at = m_columnOf[column];
    if (!at || at > static_cast<int>(row.size()))
        return {};
    const std::string& cell = row[static_cast<std::size_t>(at - 1)];
    if (!m_bUtf8) {
        // A code page 932 table keeps its bytes as they are. It only got here by not being UTF-8,
        // which is why the message names both encodings.
        if (FirstInvalidCp932(cell) != std::string::npos)
            Problem(rowNumber, at,
                    QStringLiteral("the cell holds bytes that are neither UTF-8 nor code page 932"));
        return cell;
    }
    CheckUtf8(cell, rowNumber, at);
    std::vector<std::size_t> unmappable;
    std::string converted = Utf8ToCp932(cell, &unmappable);
    // Offsets that Utf8SequenceLength gives no length for are skipped, and are left to CheckUtf8's
    // report above.
    for (std::size_t offset : unmappable) {
        if (Utf8SequenceLength(cell, offset) == 0)
            continue;
        Problem(rowNumber, at, UnmappableCharacterMessage(cell, offset));
    }
    return converted;
}

void Importer::AddRecord(const std::vector<std::string>& row, int rowNumber) {
    for (int i = m_nHeaderCells; i < static_cast<int>(row.size()); ++i)
        if (!row[static_cast<std::size_t>(i)].empty())
            Problem(rowNumber, i + 1, QStringLiteral("the cell is beyond the columns the header row names"));

    QuizRow quizRow;
    quizRow.question = Cell(row, rowNumber, kQuestion);
    const std::string answers = Cell(row, rowNumber, kAnswers);
    quizRow.explanation = Cell(row, rowNumber, kExplanation);
    for (int k = 0; k < 5; ++k)
        quizRow.choices[static_cast<std::size_t>(k)] =
            Cell(row, rowNumber, static_cast<Column>(kChoice1 + k));

    // 正解数 may be typed with full-width digits; anything but a number is this cell's problem, and
    // the rules below take the row as a one-answer question.
    const QString count = HalfWidth(FromCp932(answers));
    // At most 9 ASCII digits keeps toInt within int (999999999). The `< 0x80` test matters because
    // isDigit also accepts digits of other scripts, which toInt would not read.
    bool isNumber = !count.isEmpty() && count.size() <= 9;
    for (QChar c : count)
        isNumber = isNumber && c.isDigit() && c.unicode() < 0x80;
    // A count that is not a number is read as 1, so the checks below still run on the rest of the
    // row.
    quizRow.nAnswers = isNumber ? count.toInt() : 1;
    if (!isNumber)
        Problem(rowNumber, m_columnOf[kAnswers],
                QStringLiteral("正解数 (the number of correct choices) must be 1 or 2, not %1")
                    .arg(ShownText(answers)));

    // A true/false row holds its correct mark alone; "〇" and "◯" are taken for the "○" they look
    // like, which the reader completes with "×".
    auto& choices = quizRow.choices;
    const bool onlyFirst = std::all_of(choices.begin() + 1, choices.end(), [](auto& c) { return c.empty(); });
    if (onlyFirst && (choices[0] == "\x81\x5A" || choices[0] == "\x81\xFC"))
        choices[0] = "\x81\x9B";

    for (const QuestionProblem& rule : CheckQuizRow(quizRow)) {
        // Problems of every other part go to the 正解数 column. A choice number above 4 is clamped to
        // 4, so it lands on 選択肢5. An absent column gives 0, making the problem the row's.
        int column = m_columnOf[kAnswers];
        if (rule.part == QuestionProblem::Part::Choice)
            column = m_columnOf[kChoice1 + std::min(rule.nChoice, 4)];
        else if (rule.part == QuestionProblem::Part::Question)
            column = m_columnOf[kQuestion];
        else if (rule.part == QuestionProblem::Part::Explanation)
            column = m_columnOf[kExplanation];
        // The count's problem was already reported above, so rules that depend on it would only
        // repeat it.
        if (rule.part == QuestionProblem::Part::Answers && !isNumber)
            continue;
        Problem(rowNumber, column,
                rule.bRejects ? rule.message + QStringLiteral("; the program would reject the quiz")
                              : rule.message);
    }

    // Rows with problems are counted too, so the limit on questions is still checked.
    ++m_result.nQuestions;
    // Once the table has a problem no quiz is made; the rest of the rows are only checked.
    if (!m_result.problems.empty())
        return;
    AppendQuizRecord(m_records, quizRow);
}

TableImport Importer::Run() {
    const Utf8Fault fault = FindUtf8Fault(m_table);
    // This is tested before detection, since no encoding can be settled for such a file.
    if (fault.kind == Utf8Fault::Kind::MarkButNotUtf8) {
        Problem(0, 0,
                QStringLiteral("the file starts with a UTF-8 mark but is not UTF-8; save it again as UTF-8, "
                               "or as Shift-JIS without the mark"));
        return std::move(m_result);
    }
    // A UTF-8 table with a stray byte in it stays UTF-8: the byte is reported where it is.
    m_bUtf8 = DetectQuizEncoding(m_table) == QuizEncoding::Utf8 || fault.kind == Utf8Fault::Kind::StrayBytes;
    // The mark is stripped after detection, which may rely on it, and before the header is split,
    // so the first name does not start with the mark's bytes.
    m_table.remove_prefix(Utf8BomLength(m_table));
    // A table of nothing but line breaks is empty.
    if (m_table.find_first_not_of("\r\n") == std::string_view::npos) {
        Problem(1, 0, QStringLiteral("the table is empty; its first row names the columns"));
        return std::move(m_result);
    }
    if (!ChooseDelimiter())
        return std::move(m_result);
    Rows rows;
    const bool parsed = Parse(rows);
    // A failed parse already has its problem. Rows read before the failure still go to CheckRows,
    // but no quiz comes of them.
    if (rows.rows.empty()) {
        if (parsed)
            Problem(1, 0, QStringLiteral("the table is empty; its first row names the columns"));
        return std::move(m_result);
    }
    return CheckRows(rows.rows);
}

TableImport Importer::RunCells(const std::vector<std::vector<std::string>>& rows,
                               std::vector<TableProblem> problems) {
    // The reader's cells are UTF-8 already, and no delimiter is chosen. The empty-table problem is
    // added only when the reader found nothing else.
    m_bUtf8 = true;
    m_result.problems = std::move(problems);
    bool empty = true;
    for (const std::vector<std::string>& row : rows)
        for (const std::string& cell : row)
            empty = empty && cell.empty();
    if (empty) {
        if (m_result.problems.empty())
            Problem(1, 0, QStringLiteral("the table is empty; its first row names the columns"));
        return std::move(m_result);
    }
    return CheckRows(rows);
}

TableImport Importer::CheckRows(const std::vector<std::vector<std::string>>& rows) {
    // `rows` is never empty here: Run and RunCells return before this when it is. A bad header
    // stops the import before any data row is read.
    if (!ReadHeader(rows.front()))
        return std::move(m_result);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        bool empty = true;
        for (const std::string& cell : row)
            empty = empty && cell.empty();
        // Spreadsheets save the rows below the last question as empty cells.
        if (!empty)
            AddRecord(row, static_cast<int>(r) + 1);
    }
    // With no question the problem points at row 2, and too many is the whole table's (0, 0).
    if (m_result.nQuestions == 0)
        Problem(2, 0, QStringLiteral("the table holds no question below its header row"));
    else if (m_result.nQuestions > CKEPIRODoc::kMaxQuestions)
        Problem(0, 0,
                QStringLiteral("the table holds %1 questions, more than the %2 a quiz may hold")
                    .arg(m_result.nQuestions)
                    .arg(CKEPIRODoc::kMaxQuestions));
    if (m_result.problems.empty())
        m_result.quiz = QuizFileText(m_result.nQuestions, m_records);
    return std::move(m_result);
}

// A text of lines each followed by LF, as a cell: the last line break goes.
std::string CellText(const std::string& text) {
    // Only one final LF goes, so "a\nb\n" becomes "a\nb", which CellLines reads as two lines
    // instead of three.
    std::string cell = text;
    if (!cell.empty() && cell.back() == '\n')
        cell.pop_back();
    return cell;
}

void WriteCell(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Room for the worst case, where every byte is a quotation mark that gets doubled, plus the
    // two enclosing quotes. csv_write2 returns the length it wrote, and the resize trims to that.
    std::string quoted(static_cast<std::size_t>(utf8.size()) * 2 + 2, '\0');
    quoted.resize(csv_write2(quoted.data(), quoted.size(), utf8.constData(),
                             static_cast<std::size_t>(utf8.size()), '"'));
    out += quoted;
}

} // namespace

std::vector<QuestionProblem> CheckQuizRow(const QuizRow& row) {
    std::vector<QuestionProblem> problems =
        CheckChoiceCells(std::vector<std::string>(row.choices.begin(), row.choices.end()));
    // nChoices is the position of the last filled choice, so gaps count: {"a","","c"} gives 3.
    int nChoices = 0;
    for (int k = 0; k < 5; ++k)
        if (!row.choices[static_cast<std::size_t>(k)].empty())
            nChoices = k + 1;
    QuizHeader header;
    header.nQuestionLines = static_cast<int>(std::min<std::size_t>(CellLines(row.question).size(), INT_MAX));
    header.nChoices = nChoices;
    header.nExplanationLines =
        static_cast<int>(std::min<std::size_t>(CellLines(row.explanation).size(), INT_MAX));
    header.nAnswers = row.nAnswers;
    std::vector<QuestionProblem> rules = CheckQuestionCounts(header);
    // Text rules run unless the first count rule rejects the row. The choice cells' own problems
    // stay first in the result.
    if (rules.empty() || !rules.front().bRejects) {
        const std::vector<QuestionProblem> texts = CheckQuestionTexts(
            IsBlankText(row.question),
            std::vector<std::string>(row.choices.begin(), row.choices.begin() + nChoices), row.nAnswers);
        rules.insert(rules.end(), texts.begin(), texts.end());
    }
    problems.insert(problems.end(), rules.begin(), rules.end());
    return problems;
}

void AppendQuizRecord(std::string& records, const QuizRow& row) {
    const std::vector<std::string> questionLines = CellLines(row.question);
    const std::vector<std::string> explanationLines = CellLines(row.explanation);
    // Counted as CheckQuizRow counts them, so an empty choice before the last filled one is
    // written as empty lines.
    int nChoices = 0;
    for (int k = 0; k < 5; ++k)
        if (!row.choices[static_cast<std::size_t>(k)].empty())
            nChoices = k + 1;
    // For a two-line question with two choices, no explanation and one answer: "v1.1:2:2:0:1". An
    // empty explanation has no lines, so its count is 0.
    records += "v1.1:" + std::to_string(questionLines.size()) + ":" + std::to_string(nChoices) + ":" +
               std::to_string(explanationLines.size()) + ":" + std::to_string(row.nAnswers) + "\r\n";
    for (const std::string& line : questionLines)
        records += line + "\r\n";
    for (int k = 0; k < nChoices; ++k)
        records += row.choices[static_cast<std::size_t>(k)] + "\r\n\r\n";
    for (const std::string& line : explanationLines)
        records += line + "\r\n";
}

std::string QuizFileText(int nQuestions, const std::string& records) {
    // The question count line comes first, then the records as AppendQuizRecord wrote them.
    return std::to_string(nQuestions) + "\r\n" + records;
}

char TableDelimiter(const QString& fileName) {
    // toLower makes ".TXT" tab-separated too. Any other suffix, or none, means comma.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("tsv") || suffix == QLatin1String("txt") ? '\t' : ',';
}

QString DescribeTableProblem(const QString& fileName, const TableProblem& problem, const QString& sheet) {
    QString where = fileName;
    // A problem with row 0 is the whole file's, so the sheet and row are left out of it.
    if (!sheet.isEmpty() && problem.nRow > 0)
        where += QStringLiteral(": sheet %1, row %2").arg(sheet).arg(problem.nRow);
    else if (problem.nRow > 0)
        where += QStringLiteral(": row %1").arg(problem.nRow);
    if (problem.nColumn > 0)
        where += QStringLiteral(", column %1").arg(ColumnLetters(problem.nColumn));
    return where + QStringLiteral(": ") + problem.message;
}

QString TableColumnLetters(int column) {
    return ColumnLetters(column);
}

TableImport ImportQuizTable(std::string_view table, char delimiter) {
    return Importer(table, delimiter).Run();
}

TableImport ImportQuizCells(const std::vector<std::vector<std::string>>& rows,
                            std::vector<TableProblem> problems) {
    // RunCells never reads the table or the delimiter.
    return Importer({}, ',').RunCells(rows, std::move(problems));
}

std::vector<std::array<QString, kTableColumns>> QuizTableRows(const std::vector<QuizQuestion>& questions) {
    std::vector<std::array<QString, kTableColumns>> rows;
    rows.reserve(questions.size() + 1);
    // The first row holds the Japanese header names.
    rows.emplace_back();
    std::copy(kJapaneseNames.begin(), kJapaneseNames.end(), rows.back().begin());
    static const std::string maru = "\x81\x9B", batsu = "\x81\x7E";
    for (const QuizQuestion& question : questions) {
        std::array<QString, kTableColumns>& row = rows.emplace_back();
        row[kQuestion] = FromCp932(CellText(question.m_strText));
        row[kAnswers] = QString::number(question.m_nAnswers);
        // A true/false question is written as the reader completes it from: its correct mark alone.
        const auto& choices = question.m_strChoice;
        // A one-answer question whose only choices are the two marks, in either order, is written
        // with its correct mark alone. On import, AddRecord leaves the second choice empty, which
        // is how the reader expects such a row.
        const bool trueFalse =
            question.m_nAnswers == 1 && choices[2].empty() && choices[3].empty() && choices[4].empty() &&
            ((choices[0] == maru && choices[1] == batsu) || (choices[0] == batsu && choices[1] == maru));
        for (std::size_t k = 0; k < std::size(choices); ++k)
            row[kChoice1 + k] = trueFalse && k == 1 ? QString() : FromCp932(choices[k]);
        row[kExplanation] = FromCp932(CellText(question.m_strExplanation));
    }
    return rows;
}

std::string ExportQuizTable(const std::vector<QuizQuestion>& questions, char delimiter) {
    std::string out = "\xEF\xBB\xBF";
    for (const auto& row : QuizTableRows(questions)) {
        // Cells are joined by the delimiter, and each row ends with CR LF.
        for (int c = 0; c < kColumns; ++c) {
            if (c)
                out += delimiter;
            WriteCell(out, row[static_cast<std::size_t>(c)]);
        }
        out += "\r\n";
    }
    return out;
}
