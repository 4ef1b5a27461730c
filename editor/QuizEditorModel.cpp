/*
 * Holds the quiz being edited as a list model of questions, each with an id and a recomputed list
 * of problems. Load and LoadBytes turn quiz bytes into questions, while Row and QuizBytes turn
 * them back into records. Every edit is pushed as a command whose Apply function changes the list,
 * re-checks the row and notifies views. The ids recorded at the last load or save let RemapRecord
 * carry each question's answer counts to its present position, and Save writes the quiz and its
 * counts together through SaveQuizPair.
 */
#include "editor/QuizEditorModel.h"

#include "editor/EditCommands.h"
#include "platform/core/FileName.h"
#include "platform/core/LineSource.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Texts.h"
#include "quiz/AnswerStat.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuestionDigest.h"
#include "quiz/QuizFile.h"
#include "results/AnswerRecord.h"
#include "results/QuizRecordPair.h"
#include "results/RecordFile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

namespace {

// The raw record bytes a true/false question keeps as its two choices; FromRecord compares choices
// against them and Row writes one back.
const std::string kMaru = "\x81\x9B", kBatsu = "\x81\x7E";
// The payload carries only a row number, so drops are accepted only from rows of this model.
const char kRowMimeType[] = "application/x-kepiro-question-row";

// The lines of a quiz file, read as the reader reads them: CR LF or LF ends a line, past the end
// every line is empty. Unlike a stream it can look at the next line before reading it.
class QuizLines : public LineSource {
public:
    // Each LF ends a line and the final LF starts no extra line, so "a\r\nb\n" gives "a" and "b".
    // A CR is removed only when an LF follows it, so a last line without LF keeps its CR.
    explicit QuizLines(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            if (end < text.size() && !line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            m_lines.push_back(line);
            pos = next;
        }
    }
    std::string ReadLine() override { return std::string(Next()); }
    void AppendLine(std::string& text) override { text += Next(); }
    bool AtEnd() const { return m_nAt >= m_lines.size(); }
    // Nothing but empty lines is left.
    bool RestEmpty() const {
        // The min keeps the start iterator inside the vector once reads have gone past the end.
        return std::all_of(m_lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_nAt, m_lines.size())),
                           m_lines.end(), [](std::string_view line) { return line.empty(); });
    }
    std::string_view Peek() const { return AtEnd() ? std::string_view() : m_lines[m_nAt]; }
    // The number of the line read last, from 1.
    int LineNumber() const { return static_cast<int>(m_nAt); }

private:
    // Past the end the counter still advances, so LineNumber keeps counting the empty lines read
    // there.
    std::string_view Next() { return AtEnd() ? (++m_nAt, std::string_view()) : m_lines[m_nAt++]; }
    std::vector<std::string_view> m_lines;
    std::size_t m_nAt = 0;
};

// A text of lines each followed by LF, as the author sees it: without the last line break.
QString Shown(const std::string& text) {
    // Only one trailing LF is removed: "a\n\n" is shown as "a" followed by an empty line.
    std::string_view view = text;
    if (!view.empty() && view.back() == '\n')
        view.remove_suffix(1);
    return FromCp932(view);
}

EditorQuestion FromRecord(const QuizQuestion& record) {
    EditorQuestion question;
    question.text = Shown(record.m_strText);
    question.explanation = Shown(record.m_strExplanation);
    const auto& c = record.m_strChoice;
    // True/false form requires exactly the two marks, in either order, in the first two choices
    // and nothing in the other three.
    const bool onlyMarks = c[2].empty() && c[3].empty() && c[4].empty() &&
                           ((c[0] == kMaru && c[1] == kBatsu) || (c[0] == kBatsu && c[1] == kMaru));
    for (int k = 0; k < 5; ++k) {
        question.choices[static_cast<std::size_t>(k)] = FromCp932(c[k]);
        // Records keep their correct choices first, so the first m_nAnswers choices are the ticked
        // ones.
        question.correct[static_cast<std::size_t>(k)] = k < record.m_nAnswers;
    }
    // With a single answer the correct choice is the first one, so the mark stored there decides
    // which mark is correct.
    if (onlyMarks && record.m_nAnswers == 1) {
        question.bTrueFalse = true;
        question.bMaruCorrect = c[0] == kMaru;
    }
    return question;
}

// The text in code page 932; each character it cannot hold is a problem of `field`.
std::string Encode(const QString& text, EditorField field, int row, std::vector<EditorProblem>* problems) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::vector<std::size_t> unmappable;
    // Every offset that code page 932 cannot hold becomes a problem that blocks saving, filed
    // under `field` and `row`. With problems null the conversion is silent.
    std::string cp932 = Utf8ToCp932(view, &unmappable);
    if (problems)
        for (std::size_t offset : unmappable)
            problems->push_back({field, row, true, UnmappableCharacterMessage(view, offset)});
    return cp932;
}

} // namespace

QuizEditorModel::QuizEditorModel(QObject* parent) : QAbstractListModel(parent) {
    // Reaching or leaving the saved state is announced with -1 instead of a row.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this] { emit questionChanged(-1); });
}

void QuizEditorModel::Reset(std::vector<EditorQuestion> questions) {
    beginResetModel();
    // The stack is cleared because its commands refer to row numbers in the list being replaced.
    m_undo.clear();
    m_questions = std::move(questions);
    // Ids are numbered from 0 in list order, and later questions take theirs from m_nNextId, so no
    // two questions in one session share an id.
    m_nNextId = 0;
    for (EditorQuestion& question : m_questions)
        question.nId = m_nNextId++;
    // m_problems is sized first because Check writes into it by row.
    m_problems.assign(m_questions.size(), {});
    for (int row = 0; row < Count(); ++row)
        Check(row);
    endResetModel();
}

QuizEditorModel::LoadOutcome QuizEditorModel::Load(const QString& path, QString* reason) {
    const QString absolute = AbsoluteFileName(path);
    // The identity is taken before the bytes are read, and both are kept together as the state
    // seen on disk.
    const FileIdentity identity = IdentityOf(FileNameBytes(absolute));
    QByteArray bytes;
    QString why;
    if (!ReadRegularFile(absolute, bytes, &why)) {
        // A file that is not there yet is the new quiz of that name.
        struct stat info;
        // lstat looks at the name itself, so a symlink whose target is gone is not taken as
        // missing and gives CannotRead.
        if (::lstat(FileNameBytes(absolute).constData(), &info) != 0 && errno == ENOENT) {
            NewQuiz(absolute);
            return LoadOutcome::Missing;
        }
        if (reason)
            *reason = why;
        return LoadOutcome::CannotRead;
    }
    LoadBytes(bytes.toStdString());
    m_strPath = absolute;
    // The stored bytes and identity are what ChangedOnDisk and PlacesOnDisk compare against later.
    m_bOnDisk = true;
    m_storedBytes = bytes.toStdString();
    m_storedIdentity = identity;
    return LoadOutcome::Read;
}

void QuizEditorModel::LoadBytes(const std::string& bytes) {
    m_encoding = DetectQuizEncoding(bytes);
    m_bBom = Utf8BomLength(bytes) > 0;
    std::vector<std::size_t> unmappable;
    // UTF-8 text is converted to code page 932 after its BOM, so one record reader serves both
    // encodings. The unconvertible offsets only decide whether the checker runs below.
    const std::string text =
        m_encoding == QuizEncoding::Utf8
            ? Utf8ToCp932(std::string_view(bytes).substr(Utf8BomLength(bytes)), &unmappable)
            : bytes;
    QuizLines lines(text);
    const int count = ReadQuizCount(lines.ReadLine());
    // A count outside 1 to kMaxQuestions rejects the file, and the loop then reads records until
    // only empty lines are left, not count of them.
    bool rejected = count < 1 || count > CKEPIRODoc::kMaxQuestions;
    std::vector<EditorQuestion> questions;
    std::vector<int> recordLines; // where each question starts, for the file's problems
    m_bPlainForm = false;
    // A file the reader rejects is read on to its end, so that nothing of it is lost to the author:
    // a record that starts with neither form becomes a question of its lines up to the next header.
    for (int t = 0; rejected ? !lines.RestEmpty() : t < count; ++t) {
        recordLines.push_back(lines.LineNumber() + 1);
        const std::string first = lines.ReadLine();
        QuizQuestion record;
        // A record that starts with an empty line marks the file as plain form. Any other first
        // line must be a header.
        if (!first.empty() && !IsHeaderLine(first))
            rejected = true;
        else
            m_bPlainForm = m_bPlainForm || first.empty();
        if (!ReadQuestionRecord(first, lines, record)) {
            rejected = true;
            std::string stray = first;
            while (!lines.AtEnd() && !IsHeaderLine(lines.Peek()))
                stray += "\n" + lines.ReadLine();
            record = QuizQuestion{};
            record.m_strText = stray + "\n";
        }
        questions.push_back(FromRecord(record));
        // The loop stops once one question more than the limit is kept, so SaveProblems reports
        // the excess and a long file is not read to its end.
        if (questions.size() > static_cast<std::size_t>(CKEPIRODoc::kMaxQuestions))
            break;
    }
    // The list always holds at least one question.
    if (questions.empty())
        questions.emplace_back();
    Reset(std::move(questions));
    m_storedIds.clear();
    // The ids in file order name the stored counts, so a question's counts follow it through later
    // moves.
    for (const EditorQuestion& question : m_questions)
        m_storedIds.push_back(question.nId);

    // What the checker says of such a file, placed at the question each line belongs to.
    m_fileProblems.clear();
    // The checker runs only on files that were rejected, had unconvertible characters or have text
    // left after the counted records. It is given the original bytes.
    if (rejected || !unmappable.empty() || !lines.RestEmpty()) {
        QString report;
        QTextStream out(&report);
        CheckQuizBytes(bytes, QStringLiteral("F"), out);
        out.flush();
        QStringList lines = report.split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeLast(); // the summary
        // Each report line loses its first two characters. What is left may start with a line
        // number and a colon.
        for (const QString& line : lines) {
            QString message = line.mid(2);
            int number = 0;
            const int colon = message.indexOf(u':');
            bool isNumber = false;
            if (colon > 0)
                number = message.left(colon).toInt(&isNumber);
            int question = 0;
            if (isNumber) {
                while (question + 1 < static_cast<int>(recordLines.size()) &&
                       recordLines[static_cast<std::size_t>(question) + 1] <= number)
                    ++question;
                // The text after the colon and the character following it becomes the message.
                message = QStringLiteral("%1 行目: %2").arg(number).arg(message.mid(colon + 2));
            } else {
                message = message.trimmed();
            }
            // Lines without a number go to question 0. The min keeps every problem on a question
            // that exists.
            m_fileProblems.push_back({std::min(question, Count() - 1), message});
        }
    }
}

void QuizEditorModel::NewQuiz(const QString& path) {
    // An empty path stays empty: a quiz with no name yet, for which ChangedOnDisk always returns
    // false.
    m_strPath = path.isEmpty() ? QString() : AbsoluteFileName(path);
    m_encoding = QuizEncoding::ShiftJis;
    m_bBom = false;
    m_bPlainForm = false;
    m_bOnDisk = false;
    m_fileProblems.clear();
    Reset({EditorQuestion{}});
    // With no stored ids RemapRecord gives every question zero counts, and m_bOnDisk false keeps
    // Save from reading any record.
    m_storedIds.clear();
    m_storedBytes.clear();
    m_storedIdentity = {};
}

int QuizEditorModel::FirstProblem() const {
    // Problems of the file come before problems of a row. The result is -1 when there are none.
    if (!m_fileProblems.empty())
        return m_fileProblems.front().nQuestion;
    for (int row = 0; row < Count(); ++row)
        if (!Problems(row).empty())
            return row;
    return -1;
}

QuizRow QuizEditorModel::Row(int row, std::vector<EditorProblem>* encodingProblems) const {
    const EditorQuestion& question = Question(row);
    QuizRow out;
    out.question = Encode(question.text, EditorField::Question, 0, encodingProblems);
    out.explanation = Encode(question.explanation, EditorField::Explanation, 0, encodingProblems);
    // A true/false question is written as its correct mark alone with one answer. Its other choice
    // fields are not written.
    if (question.bTrueFalse) {
        out.choices[0] = question.bMaruCorrect ? kMaru : kBatsu;
        out.nAnswers = 1;
        return out;
    }
    // The correct choices first, then the others; empty rows that are not ticked last.
    std::size_t at = 0;
    int nAnswers = 0;
    // Example: correct {F,T,F,F,F} and choices {"a","b","","c",""} give {"b","a","c","",""} with
    // nAnswers 1. A ticked empty choice still goes first.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t k = 0; k < 5; ++k) {
            const bool ticked = question.correct[k];
            const bool empty = question.choices[k].isEmpty();
            if ((pass == 0 && ticked) || (pass == 1 && !ticked && !empty) || (pass == 2 && !ticked && empty))
                out.choices[at++] =
                    Encode(question.choices[k], EditorField::Choice, static_cast<int>(k), encodingProblems);
            nAnswers += pass == 0 && ticked;
        }
    out.nAnswers = nAnswers;
    return out;
}

void QuizEditorModel::Check(int row) {
    const EditorQuestion& question = Question(row);
    std::vector<EditorProblem> problems;
    const QuizRow quizRow = Row(row, &problems);
    // Which form row each written choice came from, to put its problem beside it.
    std::array<int, 5> formRow{};
    std::size_t at = 0;
    // This loop repeats Row's three-pass order so that formRow[i] is the form row of written
    // choice i. The two loops must stay in step.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t k = 0; k < 5; ++k) {
            const bool ticked = question.correct[k];
            const bool empty = question.choices[k].isEmpty();
            if ((pass == 0 && ticked) || (pass == 1 && !ticked && !empty) || (pass == 2 && !ticked && empty))
                formRow[at++] = static_cast<int>(k);
        }
    for (const QuestionProblem& rule : CheckQuizRow(quizRow)) {
        // A rule blocks saving when it makes the question unanswerable or the reader would reject
        // it.
        EditorProblem problem{EditorField::Answers, 0, rule.bCannotAnswer || rule.bRejects, rule.message};
        switch (rule.part) {
        case QuestionProblem::Part::Question:
            problem.field = EditorField::Question;
            break;
        case QuestionProblem::Part::Explanation:
            problem.field = EditorField::Explanation;
            break;
        case QuestionProblem::Part::Choice:
            problem.field = question.bTrueFalse ? EditorField::TrueFalse : EditorField::Choice;
            // The clamp keeps the rule's choice index inside formRow's five entries.
            problem.nRow = formRow[static_cast<std::size_t>(std::clamp(rule.nChoice, 0, 4))];
            break;
        case QuestionProblem::Part::Answers:
            problem.field = question.bTrueFalse ? EditorField::TrueFalse : EditorField::Answers;
            break;
        }
        problems.push_back(std::move(problem));
    }
    m_problems[static_cast<std::size_t>(row)] = std::move(problems);
}

QStringList QuizEditorModel::SaveProblems() const {
    // Only problems that block saving are listed, numbered from 1, plus an excess question count.
    // m_fileProblems are not included.
    QStringList lines;
    for (int row = 0; row < Count(); ++row)
        for (const EditorProblem& problem : Problems(row))
            if (problem.bBlocksSave)
                lines << QStringLiteral("問題 %1: %2").arg(row + 1).arg(problem.message);
    if (Count() > CKEPIRODoc::kMaxQuestions)
        lines << QStringLiteral("%1 questions, more than the %2 a quiz may hold")
                     .arg(Count())
                     .arg(CKEPIRODoc::kMaxQuestions);
    return lines;
}

std::string QuizEditorModel::QuizBytes() const {
    std::string records;
    for (int row = 0; row < Count(); ++row)
        AppendQuizRecord(records, Row(row));
    const std::string quiz = QuizFileText(Count(), records);
    // UTF-8 quizzes are written back from the code page 932 text, with the BOM only if the loaded
    // file had one.
    if (m_encoding != QuizEncoding::Utf8)
        return quiz;
    return (m_bBom ? std::string("\xEF\xBB\xBF") : std::string()) + FromCp932(quiz).toUtf8().toStdString();
}

// `stored` is in the order of m_storedIds. Example: stored ids {0,1,2}, current ids {2,0,1} give
// stored[2], stored[0], stored[1] with m_nIndex 0, 1, 2. A new or duplicated question's id is not
// found, so it starts from default counts.
std::vector<AnswerStat> QuizEditorModel::RemapRecord(const std::vector<AnswerStat>& stored) const {
    std::unordered_map<int, AnswerStat> byId;
    for (std::size_t i = 0; i < m_storedIds.size() && i < stored.size(); ++i)
        byId[m_storedIds[i]] = stored[i];
    std::vector<AnswerStat> stats(m_questions.size());
    for (std::size_t i = 0; i < m_questions.size(); ++i) {
        const auto found = byId.find(m_questions[i].nId);
        if (found != byId.end())
            stats[i] = found->second;
        stats[i].m_nIndex = static_cast<int>(i);
    }
    return stats;
}

bool QuizEditorModel::ChangedOnDisk() {
    if (m_strPath.isEmpty())
        return false;
    const FileIdentity now = IdentityOf(FileNameBytes(m_strPath));
    if (now == m_storedIdentity)
        return false;
    // For a quiz never saved, any file that now appears at its path counts as a change.
    if (!m_bOnDisk)
        return now.exists;
    QByteArray bytes;
    // A file that is gone, unreadable or has different bytes is a real change.
    if (!now.exists || !ReadRegularFile(m_strPath, bytes) || bytes.toStdString() != m_storedBytes)
        return true;
    // Only its times changed (touched, or saved again as it was).
    m_storedIdentity = now;
    return false;
}

QuizEditorModel::StoredPlaces QuizEditorModel::PlacesOnDisk() const {
    StoredPlaces where;
    where.count = StoredCount();
    where.places.resize(m_storedIds.size());
    for (std::size_t i = 0; i < where.places.size(); ++i)
        where.places[i] = static_cast<int>(i);
    QByteArray now;
    if (IdentityOf(FileNameBytes(m_strPath)) == m_storedIdentity || !ReadRegularFile(m_strPath, now) ||
        now.toStdString() == m_storedBytes)
        return where;
    std::vector<QuizQuestion> stored, current;
    // Otherwise places come from matching question digests between the bytes last stored and the
    // bytes now on disk. Stored questions beyond the result get -1, and count becomes the current
    // number of questions.
    if (!QuizQuestionsOf(m_storedBytes, stored) || !QuizQuestionsOf(now.toStdString(), current))
        return where;
    where.places = PositionsByDigest(QuestionDigests(stored), QuestionDigests(current));
    where.places.resize(m_storedIds.size(), -1);
    where.count = static_cast<int>(current.size());
    return where;
}

std::vector<AnswerStat> QuizEditorModel::StoredCounts(const StoredPlaces& where,
                                                      std::string_view record) const {
    const std::vector<AnswerStat> now = AnswerRecordCounts(record, where.count);
    std::vector<AnswerStat> stored(m_storedIds.size());
    // A place of -1 or beyond the record leaves that stored question at default counts.
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (where.places[i] >= 0 && where.places[i] < static_cast<int>(now.size()))
            stored[i] = now[static_cast<std::size_t>(where.places[i])];
    return stored;
}

bool QuizEditorModel::Save(const QString& path, QString* reason) {
    // An empty path saves to the current path; any other path is made absolute first.
    const QString target = path.isEmpty() ? m_strPath : AbsoluteFileName(path);
    QuizPair pair;
    pair.quizName = FileNameBytes(target);
    pair.quizBytes = QuizBytes();
    std::optional<std::string> counts;
    // Counts are carried only for a quiz read from or saved to disk, because only then do
    // m_storedIds name the questions of a record.
    if (m_bOnDisk) {
        // The record of the quiz as it is on disk now, which another program may have changed.
        const StoredPlaces where = PlacesOnDisk();
        const std::string record = AnswerRecordFileName(m_strPath);
        QByteArray bytes;
        int error = 0;
        QString why;
        std::vector<AnswerStat> unused;
        // A cut-off pair save of another program is finished first.
        ReadAnswerRecord(record, m_strPath, where.count, unused, RecordAccess::MayWrite);
        if (RecordFile::Read(record, bytes, error, &why)) {
            const int count = Count();
            // The record's counts, read at their places on disk, go back to stored order and then
            // through RemapRecord to the edited order, written for Count() questions.
            counts = AnswerRecordText(
                RemapRecord(StoredCounts(
                    where, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))),
                count);
            if (target == m_strPath)
                pair.remakeRecord = [this, where, count](const QByteArray& current) {
                    return AnswerRecordText(
                        RemapRecord(
                            StoredCounts(where, std::string_view(current.constData(),
                                                                 static_cast<std::size_t>(current.size())))),
                        count);
                };
        } else if (error != ENOENT) {
            // Counts that could not be read are not written over, nor left behind by a quiz whose
            // questions moved.
            if (reason)
                *reason = QStringLiteral("正解率ファイルを読めないため、保存しませんでした (%1)").arg(why);
            return false;
        }
    }
    const std::string targetRecord = AnswerRecordFileName(target);
    if (counts) {
        // The counts are written under the target's record name, so Save As takes the answer
        // history to the new name.
        pair.recordName = QByteArray::fromStdString(targetRecord);
        pair.recordBytes = counts;
    } else if (target != m_strPath && IdentityOf(QByteArray::fromStdString(targetRecord)).exists) {
        // The record of the quiz replaced goes with it: the new questions start at zero.
        pair.recordName = QByteArray::fromStdString(targetRecord);
        pair.recordBytes = AnswerRecordText(std::vector<AnswerStat>(m_questions.size()), Count());
    }
    // Any outcome other than Saved keeps the model's path and stored state as they were, and the
    // undo stack stays unclean.
    const PairSaveOutcome outcome = SaveQuizPair(pair, reason);
    if (outcome != PairSaveOutcome::Saved) {
        if (reason && outcome == PairSaveOutcome::RecordNotSaved)
            *reason = QStringLiteral("正解率ファイルに保存できなかったため、問題ファイルも元のままです (%1)")
                          .arg(*reason);
        else if (reason && outcome == PairSaveOutcome::QuizNotPutBack)
            *reason = QStringLiteral("正解率ファイルに保存できず、問題ファイルを元に戻せませんでした (%1)")
                          .arg(*reason);
        return false;
    }
    m_strPath = target;
    m_bOnDisk = true;
    m_bPlainForm = false;
    m_fileProblems.clear();
    m_storedBytes = pair.quizBytes;
    m_storedIdentity = IdentityOf(pair.quizName);
    // The current ids become the stored order, so RemapRecord maps each question to itself until
    // the next edit.
    m_storedIds.clear();
    for (const EditorQuestion& question : m_questions)
        m_storedIds.push_back(question.nId);
    m_undo.setClean();
    emit questionChanged(-1);
    return true;
}

void QuizEditorModel::EditText(int row, EditorField field, int choiceRow, const QString& text) {
    const EditorQuestion& question = Question(row);
    // Any field other than Question and Explanation is taken as the choice at choiceRow.
    const QString& before = field == EditorField::Question ? question.text
                            : field == EditorField::Explanation
                                ? question.explanation
                                : question.choices[static_cast<std::size_t>(choiceRow)];
    // An unchanged text pushes nothing, so no empty undo step appears.
    if (before == text)
        return;
    // Pushing runs redo, which applies the text. A following edit of the same field merges into
    // this step.
    m_undo.push(new EditTextCommand(this, row, field, choiceRow, before, text));
}

void QuizEditorModel::SetCorrect(int row, int choiceRow, bool correct) {
    if (Question(row).correct[static_cast<std::size_t>(choiceRow)] != correct)
        m_undo.push(new SetCorrectCommand(this, row, choiceRow, correct));
}

void QuizEditorModel::SetTrueFalse(int row, bool trueFalse, bool maruCorrect) {
    const EditorQuestion& question = Question(row);
    if (question.bTrueFalse != trueFalse || question.bMaruCorrect != maruCorrect)
        m_undo.push(new SetTrueFalseCommand(this, row, trueFalse, maruCorrect));
}

int QuizEditorModel::NewQuestion(int row) {
    EditorQuestion question;
    question.nId = m_nNextId++;
    // The id is assigned here rather than in the command, so redo after undo brings back the same
    // id. Row -1 inserts at the top.
    m_undo.push(new InsertQuestionCommand(this, row + 1, question, QStringLiteral("新しい問題")));
    return row + 1;
}

int QuizEditorModel::DuplicateQuestion(int row) {
    EditorQuestion question = Question(row);
    // The copy gets a fresh id, so it starts with no answer counts instead of sharing the
    // original's.
    question.nId = m_nNextId++;
    m_undo.push(new InsertQuestionCommand(this, row + 1, question, QStringLiteral("複製")));
    return row + 1;
}

void QuizEditorModel::DeleteQuestion(int row) {
    // The range checks happen here because the commands apply their rows without checking.
    if (row >= 0 && row < Count())
        m_undo.push(new DeleteQuestionCommand(this, row));
}

void QuizEditorModel::MoveQuestion(int from, int to) {
    if (from != to && from >= 0 && to >= 0 && from < Count() && to < Count())
        m_undo.push(new MoveQuestionCommand(this, from, to));
}

void QuizEditorModel::ApplyText(int row, EditorField field, int choiceRow, const QString& text) {
    EditorQuestion& question = m_questions[static_cast<std::size_t>(row)];
    if (field == EditorField::Question)
        question.text = text;
    else if (field == EditorField::Explanation)
        question.explanation = text;
    else
        question.choices[static_cast<std::size_t>(choiceRow)] = text;
    // Every Apply function re-checks its row before notifying, so views always read problems that
    // match the text.
    Check(row);
    emit dataChanged(index(row), index(row));
    emit questionChanged(row);
}

void QuizEditorModel::ApplyCorrect(int row, int choiceRow, bool correct) {
    m_questions[static_cast<std::size_t>(row)].correct[static_cast<std::size_t>(choiceRow)] = correct;
    Check(row);
    emit dataChanged(index(row), index(row));
    emit questionChanged(row);
}

void QuizEditorModel::ApplyTrueFalse(int row, bool trueFalse, bool maruCorrect) {
    EditorQuestion& question = m_questions[static_cast<std::size_t>(row)];
    question.bTrueFalse = trueFalse;
    question.bMaruCorrect = maruCorrect;
    Check(row);
    emit dataChanged(index(row), index(row));
    emit questionChanged(row);
}

void QuizEditorModel::ApplyInsert(int row, const EditorQuestion& question) {
    beginInsertRows(QModelIndex(), row, row);
    m_questions.insert(m_questions.begin() + row, question);
    // An empty problem list is inserted at the same index before Check fills it, keeping
    // m_problems aligned with m_questions.
    m_problems.insert(m_problems.begin() + row, std::vector<EditorProblem>());
    Check(row);
    endInsertRows();
    // The numbers of the questions below change.
    emit dataChanged(index(row), index(Count() - 1));
}

EditorQuestion QuizEditorModel::ApplyRemove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    // The question is moved out and returned, so DeleteQuestionCommand restores it with its id and
    // its counts mapping.
    EditorQuestion question = std::move(m_questions[static_cast<std::size_t>(row)]);
    m_questions.erase(m_questions.begin() + row);
    m_problems.erase(m_problems.begin() + row);
    endRemoveRows();
    if (row < Count())
        emit dataChanged(index(row), index(Count() - 1));
    return question;
}

void QuizEditorModel::ApplyMove(int from, int to) {
    // Qt takes the destination as a row index before removal, so moving down needs to + 1: moving
    // 1 to 3 passes 4. The erase and insert below then leave the question at row 3.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    EditorQuestion question = std::move(m_questions[static_cast<std::size_t>(from)]);
    std::vector<EditorProblem> problems = std::move(m_problems[static_cast<std::size_t>(from)]);
    m_questions.erase(m_questions.begin() + from);
    m_problems.erase(m_problems.begin() + from);
    m_questions.insert(m_questions.begin() + to, std::move(question));
    m_problems.insert(m_problems.begin() + to, std::move(problems));
    endMoveRows();
    // Every row between the two ends shows a new number.
    emit dataChanged(index(std::min(from, to)), index(std::max(from, to)));
}

QString QuizEditorModel::ListText(int row) const {
    const QString& text = Question(row).text;
    const qsizetype end = text.indexOf(u'\n');
    // The list shows the question's number from 1 and only its first line.
    return QStringLiteral("%1. %2").arg(row + 1).arg(end < 0 ? text : text.left(end));
}

int QuizEditorModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : Count();
}

QVariant QuizEditorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const int row = index.row();
    const bool problem = !Problems(row).empty();
    switch (role) {
    case Qt::DisplayRole:
        return (problem ? QStringLiteral("⚠ ") : QString()) + ListText(row);
    case Qt::AccessibleTextRole:
        return ListText(row) + (problem ? QStringLiteral(" (問題あり)") : QString());
    // The tooltip lists every problem of the row, one per line, and is empty when there are none.
    case Qt::ToolTipRole: {
        QStringList messages;
        for (const EditorProblem& p : Problems(row))
            messages << p.message;
        return messages.join(u'\n');
    }
    case ProblemRole:
        return problem;
    default:
        return {};
    }
}

Qt::ItemFlags QuizEditorModel::flags(const QModelIndex& index) const {
    // The invalid index is the root, which has to accept drops for rows to be dropped between
    // items or below the last one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

QStringList QuizEditorModel::mimeTypes() const {
    return {QString::fromLatin1(kRowMimeType)};
}

QMimeData* QuizEditorModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // Only the first selected row is carried, so a drag moves one question.
    data->setData(QString::fromLatin1(kRowMimeType), QByteArray::number(indexes.first().row()));
    return data;
}

bool QuizEditorModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                   const QModelIndex& parent) {
    if (!data || action != Qt::MoveAction || !data->hasFormat(QString::fromLatin1(kRowMimeType)))
        return false;
    bool ok = false;
    const int from = data->data(QString::fromLatin1(kRowMimeType)).toInt(&ok);
    if (!ok || from < 0 || from >= Count())
        return false;
    // A row of -1 means the drop landed on an item, which gives that item's row, or on empty
    // space, which gives the end. Since the dragged row is removed first, dropping row 1 before
    // row 4 moves it to 3.
    int before = row >= 0 ? row : parent.isValid() ? parent.row() : Count();
    const int to = before > from ? before - 1 : before;
    MoveQuestion(from, std::clamp(to, 0, Count() - 1));
    // The move is done: the view must not remove the dragged row as well.
    return false;
}
