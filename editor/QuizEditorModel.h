#pragma once

#include "platform/core/FileIdentity.h"
#include "quiz/QuizCheck.h"
#include "quiz/QuizEncoding.h"
#include "tables/QuizTable.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <array>
#include <string>
#include <string_view>
#include <vector>

struct AnswerStat;

// One question as the editor holds it: the texts as the author sees them (a line break is LF, no
// line break after the last line), and which of the five choice rows are correct, on any rows.
struct EditorQuestion {
    QString text;
    std::array<QString, 5> choices;
    std::array<bool, 5> correct{};
    QString explanation;
    // A true/false question: the two marks are its choices, one of them correct.
    bool bTrueFalse = false;
    bool bMaruCorrect = true;
    // Stays with the question through moves; a new or duplicated question gets a new one. The
    // record's counts follow it.
    int nId = -1;
};

// Where in the form a problem belongs.
enum class EditorField { Question, Choice, Answers, Explanation, TrueFalse };

struct EditorProblem {
    EditorField field;
    int nRow = 0; // for EditorField::Choice: the form's choice row, from 0
    bool bBlocksSave = false;
    QString message;
};

// The quiz the editor works on: the questions in order, each with its problems, checked as it
// changes with the rules of the reader and of the table import. Every change goes through the
// undo stack (EditCommands.h); what the stack calls are the Apply functions. Free of widgets: the
// window shows it in a list view and a form.
class QuizEditorModel : public QAbstractListModel {
    Q_OBJECT
public:
    // For the list: true when the question has a problem.
    static constexpr int ProblemRole = Qt::UserRole + 1;

    explicit QuizEditorModel(QObject* parent = nullptr);

    // Reading a quiz file. A file that is not there starts a new quiz of that name.
    enum class LoadOutcome { Read, Missing, CannotRead };
    LoadOutcome Load(const QString& path, QString* reason = nullptr);
    // Reads a quiz from its bytes, as Load does after reading the file.
    void LoadBytes(const std::string& bytes);
    // An empty quiz of one empty question; `path` may be empty for an untitled one.
    void NewQuiz(const QString& path);

    QString Path() const { return m_strPath; }
    bool IsUntitled() const { return m_strPath.isEmpty(); }
    QUndoStack* UndoStack() { return &m_undo; }
    bool IsModified() const { return !m_undo.isClean(); }

    int Count() const { return static_cast<int>(m_questions.size()); }
    const EditorQuestion& Question(int row) const { return m_questions[static_cast<std::size_t>(row)]; }
    const std::vector<EditorProblem>& Problems(int row) const {
        return m_problems[static_cast<std::size_t>(row)];
    }
    // What the reader and the checker found in the file as it was read (for a file the reader
    // rejects), as "line N: message", with the question each belongs to.
    struct FileProblem {
        int nQuestion;
        QString message;
    };
    const std::vector<FileProblem>& FileProblems() const { return m_fileProblems; }
    // The first question with a problem, a file problem first; -1 when there is none.
    int FirstProblem() const;
    bool WasPlainForm() const { return m_bPlainForm; }
    QuizEncoding Encoding() const { return m_encoding; }

    // The commands: each pushes one undoable step.
    void EditText(int row, EditorField field, int choiceRow, const QString& text);
    void SetCorrect(int row, int choiceRow, bool correct);
    void SetTrueFalse(int row, bool trueFalse, bool maruCorrect);
    // A new empty question after `row` (at the start for -1); returns its row.
    int NewQuestion(int row);
    int DuplicateQuestion(int row);
    void DeleteQuestion(int row);
    // Moves the question at `from` so that it stands at `to` afterwards.
    void MoveQuestion(int from, int to);

    // What the commands do and undo.
    void ApplyText(int row, EditorField field, int choiceRow, const QString& text);
    void ApplyCorrect(int row, int choiceRow, bool correct);
    void ApplyTrueFalse(int row, bool trueFalse, bool maruCorrect);
    void ApplyInsert(int row, const EditorQuestion& question);
    EditorQuestion ApplyRemove(int row);
    void ApplyMove(int from, int to);

    // The problems that stop a save, one line each ("問題 3: ..."); empty when the quiz can be saved.
    QStringList SaveProblems() const;
    // The question as the table import takes a row: choices correct first, code page 932.
    QuizRow Row(int row, std::vector<EditorProblem>* encodingProblems = nullptr) const;
    // The quiz file's bytes: header record form, CR LF, in the encoding the quiz was read in.
    std::string QuizBytes() const;
    // The counts of the record for the questions as they stand, from the counts `stored` of the
    // quiz as it is on disk (by position): a moved question keeps its own, a new one starts at 0/0.
    std::vector<AnswerStat> RemapRecord(const std::vector<AnswerStat>& stored) const;
    // How many questions the quiz on disk has, whose record RemapRecord reads.
    int StoredCount() const { return static_cast<int>(m_storedIds.size()); }
    // Whether another program changed the quiz file (its content, not only its times) since the
    // editor read or saved it, or made it while the editor held a new quiz of that name.
    bool ChangedOnDisk();

    // Saving: the quiz and its record as a pair (results/QuizRecordPair.h), under `path` (the quiz's own when
    // empty). The counts follow the questions: read from the record as it is at the save, by the
    // digests of the questions where another program changed the quiz meanwhile. Under another
    // name (save as), the counts go with the questions to the record of the new name, which is
    // replaced only together with its quiz (with zeros when the quiz saved had no record); the old
    // quiz and its record stay as they are. On success the quiz on disk is what the editor holds and
    // the stack is clean.
    bool Save(const QString& path, QString* reason);

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The list's line for a question: its number and the first line of its text.
    QString ListText(int row) const;

signals:
    // A question's texts, marks or problems changed (not its place).
    void questionChanged(int row);

private:
    void Check(int row);
    void Reset(std::vector<EditorQuestion> questions);

    std::vector<EditorQuestion> m_questions;
    std::vector<std::vector<EditorProblem>> m_problems;
    std::vector<FileProblem> m_fileProblems;
    // The counts, by the positions of the quiz as it was read or saved, that the record as it is now
    // gives (`record`, of the quiz on disk now); `places` says where each of those questions stands in
    // the quiz on disk now, and `count` how many that quiz has.
    struct StoredPlaces {
        std::vector<int> places;
        int count = 0;
    };
    StoredPlaces PlacesOnDisk() const;
    std::vector<AnswerStat> StoredCounts(const StoredPlaces& where, std::string_view record) const;

    // The id of the question at each position of the quiz on disk.
    std::vector<int> m_storedIds;
    // The quiz file as the editor read or saved it: its bytes (the record's counts follow the
    // digests of their questions) and its identity.
    std::string m_storedBytes;
    FileIdentity m_storedIdentity;
    int m_nNextId = 0;
    QString m_strPath;
    QuizEncoding m_encoding = QuizEncoding::ShiftJis;
    bool m_bBom = false;
    bool m_bPlainForm = false;
    // The quiz existed on disk when it was read, so its record belongs to it.
    bool m_bOnDisk = false;
    QUndoStack m_undo;
};
