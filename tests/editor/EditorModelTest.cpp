#include "editor/QuizEditorModel.h"
#include "platform/core/Texts.h"
#include "quiz/AnswerStat.h"
#include "results/AnswerRecord.h"
#include "tables/QuizTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The editor's model without a window: its commands and their undo, the record's counts following
// the questions, the bytes it saves and the problems that stop a save.

namespace {

std::string Sjis(const char* utf8) {
    return ToCp932(QString::fromUtf8(utf8));
}

// A header-form record of one question with `choices`, the first `answers` of them correct.
std::string Record(const char* text, std::initializer_list<const char*> choices, int answers) {
    std::string record = "v1.1:1:" + std::to_string(choices.size()) + ":0:" + std::to_string(answers) +
                         "\r\n" + Sjis(text) + "\r\n";
    for (const char* choice : choices)
        record += Sjis(choice) + "\r\n\r\n";
    return record;
}

// Four questions A to D, each with two choices, the first one correct.
std::string FourQuestions() {
    std::string quiz = "4\r\n";
    for (const char* text : {"A", "B", "C", "D"})
        quiz += Record(text, {"正", "誤"}, 1);
    return quiz;
}

QStringList Texts(const QuizEditorModel& model) {
    QStringList texts;
    for (int row = 0; row < model.Count(); ++row)
        texts << model.Question(row).text;
    return texts;
}

void WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool Blocks(const QuizEditorModel& model, int row) {
    for (const EditorProblem& problem : model.Problems(row))
        if (problem.bBlocksSave)
            return true;
    return false;
}

} // namespace

TEST(EditorModel, EveryCommandIsUndoneAndRedone) {
    struct Case {
        const char* name;
        std::function<void(QuizEditorModel&)> command;
        QStringList texts; // the questions afterwards
        std::function<bool(const QuizEditorModel&)> check;
    };
    const auto always = [](const QuizEditorModel&) { return true; };
    const Case cases[] = {
        {"type in the question",
         [](auto& m) { m.EditText(1, EditorField::Question, 0, "B2"); },
         {"A", "B2", "C", "D"},
         always},
        {"type in a choice",
         [](auto& m) { m.EditText(0, EditorField::Choice, 2, "三"); },
         {"A", "B", "C", "D"},
         [](const auto& m) { return m.Question(0).choices[2] == "三"; }},
        {"type the explanation",
         [](auto& m) { m.EditText(3, EditorField::Explanation, 0, "x\ny"); },
         {"A", "B", "C", "D"},
         [](const auto& m) { return m.Question(3).explanation == "x\ny"; }},
        {"tick a choice",
         [](auto& m) { m.SetCorrect(2, 1, true); },
         {"A", "B", "C", "D"},
         [](const auto& m) { return m.Question(2).correct[1]; }},
        {"make it true/false",
         [](auto& m) { m.SetTrueFalse(0, true, false); },
         {"A", "B", "C", "D"},
         [](const auto& m) { return m.Question(0).bTrueFalse && !m.Question(0).bMaruCorrect; }},
        {"new question", [](auto& m) { m.NewQuestion(1); }, {"A", "B", "", "C", "D"}, always},
        {"new question at the start", [](auto& m) { m.NewQuestion(-1); }, {"", "A", "B", "C", "D"}, always},
        {"duplicate", [](auto& m) { m.DuplicateQuestion(2); }, {"A", "B", "C", "C", "D"}, always},
        {"delete", [](auto& m) { m.DeleteQuestion(0); }, {"B", "C", "D"}, always},
        {"move down", [](auto& m) { m.MoveQuestion(0, 1); }, {"B", "A", "C", "D"}, always},
        {"move to the end", [](auto& m) { m.MoveQuestion(0, 3); }, {"B", "C", "D", "A"}, always},
        {"move to the start", [](auto& m) { m.MoveQuestion(3, 0); }, {"D", "A", "B", "C"}, always},
    };
    for (const Case& c : cases) {
        QuizEditorModel model;
        model.LoadBytes(FourQuestions());
        const std::string before = model.QuizBytes();
        c.command(model);
        EXPECT_EQ(Texts(model), c.texts) << c.name;
        EXPECT_TRUE(c.check(model)) << c.name;
        EXPECT_TRUE(model.IsModified()) << c.name;
        const std::string after = model.QuizBytes();
        model.UndoStack()->undo();
        EXPECT_EQ(model.QuizBytes(), before) << c.name << ": undo";
        EXPECT_FALSE(model.IsModified()) << c.name;
        model.UndoStack()->redo();
        EXPECT_EQ(model.QuizBytes(), after) << c.name << ": redo";
    }
}

TEST(EditorModel, TypingInOneFieldIsOneStep) {
    QuizEditorModel model;
    model.LoadBytes(FourQuestions());
    for (const char* text : {"A", "Ab", "Abc"})
        model.EditText(0, EditorField::Question, 0, QString::fromUtf8(text));
    model.EditText(0, EditorField::Choice, 0, "x");
    EXPECT_EQ(model.UndoStack()->count(), 2);
    model.UndoStack()->undo();
    model.UndoStack()->undo();
    EXPECT_EQ(model.Question(0).text, "A");
}

// The record counts by position: after moves, deletes and inserts each question keeps its own
// counts, a new or duplicated one starts at 0/0, a deleted one's counts go.
TEST(EditorModel, RecordFollowsTheQuestionsItsCountsBelongTo) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz"), record = dir.filePath("q.hkd");
    WriteFile(quiz, FourQuestions());
    WriteFile(record, "'hkd4\r\n1/1\r\n2/2\r\n3/3\r\n4/4\r\n");
    QuizEditorModel model;
    ASSERT_EQ(model.Load(quiz), QuizEditorModel::LoadOutcome::Read);
    model.MoveQuestion(3, 0);   // D A B C
    model.DeleteQuestion(2);    // D A C
    model.NewQuestion(0);       // D new A C
    model.DuplicateQuestion(3); // D new A C C'
    model.EditText(1, EditorField::Question, 0, "N");
    model.EditText(1, EditorField::Choice, 0, "正");
    model.SetCorrect(1, 0, true);
    QString reason;
    ASSERT_TRUE(model.Save({}, &reason)) << reason.toStdString();
    EXPECT_EQ(ReadFile(record), "'hkd5\r\n4/4\r\n0/0\r\n1/1\r\n3/3\r\n0/0\r\n");
    EXPECT_EQ(ReadFile(quiz), model.QuizBytes());

    // After the save the quiz on disk is the new order: undoing the delete brings B back without
    // the counts the save dropped, and the rest keep theirs.
    WriteFile(record, "'hkd5\r\n4/5\r\n0/1\r\n1/2\r\n3/4\r\n0/3\r\n");
    model.UndoStack()->setIndex(1); // D A B C: all but the move undone
    ASSERT_TRUE(model.Save({}, &reason)) << reason.toStdString();
    EXPECT_EQ(Texts(model), QStringList({"D", "A", "B", "C"}));
    EXPECT_EQ(ReadFile(record), "'hkd4\r\n4/5\r\n1/2\r\n0/0\r\n3/4\r\n");
}

// Two editors (two programs) on one quiz: B deletes the first question and saves, then A, which
// read the quiz before, edits and saves. A is told the file changed; when it keeps its version the
// counts still go with their questions by digest, none shifts to a neighbour.
TEST(EditorModel, CountsFollowTheirQuestionsWhenAnotherEditorSavedMeanwhile) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz"), record = dir.filePath("q.hkd");
    WriteFile(quiz, FourQuestions());
    WriteFile(record, "'hkd4\r\n1/1\r\n2/2\r\n3/3\r\n4/4\r\n");
    QuizEditorModel a, b;
    ASSERT_EQ(a.Load(quiz), QuizEditorModel::LoadOutcome::Read);
    ASSERT_EQ(b.Load(quiz), QuizEditorModel::LoadOutcome::Read);
    EXPECT_FALSE(a.ChangedOnDisk());
    b.DeleteQuestion(0);  // B C D
    b.MoveQuestion(2, 0); // D B C
    ASSERT_TRUE(b.Save({}, nullptr));
    EXPECT_EQ(ReadFile(record), "'hkd3\r\n4/4\r\n2/2\r\n3/3\r\n");
    // A drill of another program adds to D meanwhile.
    WriteFile(record, "'hkd3\r\n5/6\r\n2/2\r\n3/3\r\n");

    EXPECT_TRUE(a.ChangedOnDisk());
    a.EditText(3, EditorField::Explanation, 0, "解説"); // A B C D, D keeps its text
    ASSERT_TRUE(a.Save({}, nullptr));
    EXPECT_EQ(ReadFile(quiz), a.QuizBytes());
    // A's deleted-by-B question has lost its counts with B's save; the others keep theirs.
    EXPECT_EQ(ReadFile(record), "'hkd4\r\n0/0\r\n2/2\r\n3/3\r\n5/6\r\n");
    EXPECT_FALSE(a.ChangedOnDisk());
}

// A change another program makes to the quiz is noticed; a file only touched, or saved again as it
// was, is not a change.
TEST(EditorModel, NoticesAChangeOnDiskButNotATouch) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz");
    WriteFile(quiz, FourQuestions());
    QuizEditorModel model;
    ASSERT_EQ(model.Load(quiz), QuizEditorModel::LoadOutcome::Read);
    QFile::remove(quiz);
    WriteFile(quiz, FourQuestions());
    EXPECT_FALSE(model.ChangedOnDisk()) << "the same bytes in a new file";
    WriteFile(quiz, "5\r\n" + FourQuestions().substr(3) + Record("E", {"正", "誤"}, 1));
    EXPECT_TRUE(model.ChangedOnDisk());
    QuizEditorModel untitled;
    untitled.NewQuiz(dir.filePath("new.kwz"));
    EXPECT_FALSE(untitled.ChangedOnDisk());
    WriteFile(dir.filePath("new.kwz"), FourQuestions());
    EXPECT_TRUE(untitled.ChangedOnDisk()) << "made by another while the editor held a new quiz of that name";
}

// Saving under another name carries the counts to that name's record, which is replaced only
// together with its quiz; the old quiz and its record stay as they were.
TEST(EditorModel, SaveAsCarriesTheCountsAndReplacesTheTargetsRecordWithItsQuiz) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz"), record = dir.filePath("q.hkd");
    const QString other = dir.filePath("other.kwz"), otherRecord = dir.filePath("other.hkd");
    const std::string counts = "'hkd4\r\n1/1\r\n2/2\r\n3/3\r\n4/4\r\n";
    WriteFile(quiz, FourQuestions());
    WriteFile(record, counts);
    WriteFile(other, "1\r\n" + Record("尊敬語", {"正", "誤"}, 1));
    WriteFile(otherRecord, "'hkd1\r\n10/10\r\n");
    QuizEditorModel model;
    ASSERT_EQ(model.Load(quiz), QuizEditorModel::LoadOutcome::Read);
    model.DeleteQuestion(0);
    ASSERT_TRUE(model.Save(other, nullptr));
    EXPECT_EQ(ReadFile(other), model.QuizBytes());
    EXPECT_EQ(ReadFile(otherRecord), "'hkd3\r\n2/2\r\n3/3\r\n4/4\r\n");
    EXPECT_EQ(ReadFile(quiz), FourQuestions());
    EXPECT_EQ(ReadFile(record), counts);

    // A quiz without a record saved over one with a record: the new questions start at zero.
    QuizEditorModel fresh;
    fresh.NewQuiz(QString());
    fresh.EditText(0, EditorField::Question, 0, "N");
    fresh.EditText(0, EditorField::Choice, 0, "正");
    fresh.SetCorrect(0, 0, true);
    WriteFile(otherRecord, "'hkd1\r\n10/10\r\n");
    QString reason;
    ASSERT_TRUE(fresh.Save(other, &reason)) << reason.toStdString();
    EXPECT_EQ(ReadFile(otherRecord), "'hkd1\r\n0/0\r\n");
}

TEST(EditorModel, WithoutARecordNoneIsMade) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz");
    WriteFile(quiz, FourQuestions());
    QuizEditorModel model;
    ASSERT_EQ(model.Load(quiz), QuizEditorModel::LoadOutcome::Read);
    model.DeleteQuestion(0);
    ASSERT_TRUE(model.Save({}, nullptr));
    EXPECT_FALSE(QFile::exists(dir.filePath("q.hkd")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"q.kwz"});
}

// The editor writes what the table import makes of the same rows, byte for byte: correct choices
// ticked on any rows come first, a true/false question is its correct mark alone.
TEST(EditorModel, SavesTheBytesTheTableImportMakesOfTheSameRows) {
    const std::string table = "問題,正解数,選択肢1,選択肢2,選択肢3,選択肢4,選択肢5,解説\r\n"
                              "\"一行目\n二行目\",1,東京,大阪,,,,首都です\r\n"
                              "偶数は,2,2,4,7,,,\"2と4\n7は奇数\"\r\n"
                              "1週間は7日,1,×,,,,,\r\n";
    const TableImport imported = ImportQuizTable(table, ',');
    ASSERT_TRUE(imported.problems.empty());

    QuizEditorModel model;
    model.NewQuiz({});
    model.EditText(0, EditorField::Question, 0, "一行目\n二行目");
    model.EditText(0, EditorField::Choice, 3, "大阪");
    model.EditText(0, EditorField::Choice, 1, "東京");
    model.SetCorrect(0, 1, true);
    model.EditText(0, EditorField::Explanation, 0, "首都です");
    const int second = model.NewQuestion(0);
    model.EditText(second, EditorField::Question, 0, "偶数は");
    model.EditText(second, EditorField::Choice, 0, "7");
    model.EditText(second, EditorField::Choice, 2, "2");
    model.EditText(second, EditorField::Choice, 4, "4");
    model.SetCorrect(second, 2, true);
    model.SetCorrect(second, 4, true);
    model.EditText(second, EditorField::Explanation, 0, "2と4\n7は奇数");
    const int third = model.NewQuestion(second);
    model.EditText(third, EditorField::Question, 0, "1週間は7日");
    model.EditText(third, EditorField::Choice, 0, "ignored while true/false");
    model.SetTrueFalse(third, true, false);

    EXPECT_TRUE(model.SaveProblems().isEmpty()) << model.SaveProblems().join('\n').toStdString();
    EXPECT_EQ(model.QuizBytes(), imported.quiz);
}

// Read and written again, a quiz keeps what the drill shows of it; the plain form becomes the
// header form, a UTF-8 quiz stays UTF-8.
TEST(EditorModel, ReadAndSavedAgainAQuizReadsTheSame) {
    const std::string plain = "2\r\n\r\n" + Sjis("首都は") + "\r\n\r\n\r\n\r\n" + Sjis("東京") + "\r\n" +
                              Sjis("大阪") + "\r\n\r\n\r\n" + Sjis("解説") + "\r\n\r\n" +
                              Record("一週間は七日", {"○"}, 1);
    QuizEditorModel model;
    model.LoadBytes(plain);
    EXPECT_TRUE(model.WasPlainForm());
    EXPECT_TRUE(model.Question(1).bTrueFalse);
    EXPECT_TRUE(model.Question(1).bMaruCorrect);
    const std::string header = model.QuizBytes();
    EXPECT_EQ(header, "2\r\nv1.1:4:2:1:1\r\n" + Sjis("首都は") + "\r\n\r\n\r\n\r\n" + Sjis("東京") +
                          "\r\n\r\n" + Sjis("大阪") + "\r\n\r\n" + Sjis("解説") + "\r\n" +
                          Record("一週間は七日", {"○"}, 1));

    const std::string utf8 = "\xEF\xBB\xBF"
                             "1\r\nv1.1:1:2:0:1\r\n首都は\r\n東京\r\n\r\n大阪\r\n\r\n";
    model.LoadBytes(utf8);
    EXPECT_EQ(model.Encoding(), QuizEncoding::Utf8);
    EXPECT_EQ(model.QuizBytes(), utf8);
}

TEST(EditorModel, RefusesToSaveWhatCannotBeAnsweredAndOnlyWarnsOfTheRest) {
    struct Case {
        const char* name;
        std::function<void(QuizEditorModel&)> change;
        bool blocks;
        EditorField field;
    };
    const Case cases[] = {
        {"no question text", [](auto& m) { m.EditText(0, EditorField::Question, 0, " \n"); }, true,
         EditorField::Question},
        {"no choice",
         [](auto& m) {
             m.EditText(0, EditorField::Choice, 0, "");
             m.EditText(0, EditorField::Choice, 1, "");
         },
         true, EditorField::Choice},
        {"no correct choice", [](auto& m) { m.SetCorrect(0, 0, false); }, true, EditorField::Answers},
        {"three correct choices",
         [](auto& m) {
             m.EditText(0, EditorField::Choice, 2, "c");
             m.SetCorrect(0, 1, true);
             m.SetCorrect(0, 2, true);
         },
         true, EditorField::Answers},
        {"a ticked empty choice before a filled one", [](auto& m) { m.SetCorrect(0, 3, true); }, true,
         EditorField::Choice},
        {"a character code page 932 cannot hold",
         [](auto& m) { m.EditText(0, EditorField::Choice, 1, "𠮷"); }, true, EditorField::Choice},
        {"a line break in a choice", [](auto& m) { m.EditText(0, EditorField::Choice, 1, "a\nb"); }, true,
         EditorField::Choice},
        {"an explanation longer than the reader's line limit",
         [](auto& m) { m.EditText(0, EditorField::Explanation, 0, QString(10000, u'\n')); }, true,
         EditorField::Explanation},
        {"a choice of blanks only", [](auto& m) { m.EditText(0, EditorField::Choice, 1, "　"); }, false,
         EditorField::Choice},
        {"a lone choice that is no mark", [](auto& m) { m.EditText(0, EditorField::Choice, 1, ""); }, false,
         EditorField::Choice},
    };
    for (const Case& c : cases) {
        QuizEditorModel model;
        model.LoadBytes(FourQuestions());
        c.change(model);
        ASSERT_FALSE(model.Problems(0).empty()) << c.name;
        EXPECT_EQ(model.Problems(0).front().field, c.field) << c.name;
        EXPECT_EQ(Blocks(model, 0), c.blocks) << c.name;
        EXPECT_EQ(model.SaveProblems().isEmpty(), !c.blocks) << c.name;
        for (int row = 1; row < model.Count(); ++row)
            EXPECT_TRUE(model.Problems(row).empty()) << c.name;
        model.UndoStack()->setIndex(0);
        EXPECT_TRUE(model.Problems(0).empty()) << c.name << ": undone";
    }
}

// A file the reader rejects opens with everything in it, its problems named, the first selected.
TEST(EditorModel, RejectedFileOpensWithItsProblemsAndNothingLost) {
    const std::string quiz = "3\r\n" + Record("A", {"正", "誤"}, 1) + Sjis("迷子の行") + "\r\nmore\r\n" +
                             Record("C", {"正", "誤"}, 1);
    QuizEditorModel model;
    model.LoadBytes(quiz);
    EXPECT_EQ(Texts(model), QStringList({"A", "迷子の行\nmore", "C"}));
    ASSERT_FALSE(model.FileProblems().empty());
    EXPECT_EQ(model.FirstProblem(), 1);
    EXPECT_TRUE(model.FileProblems().front().message.startsWith("8 行目"))
        << model.FileProblems().front().message.toStdString();
    EXPECT_TRUE(Blocks(model, 1)); // no choice yet

    model.LoadBytes("abc\r\n" + Record("A", {"正", "誤"}, 1) + "\r\n\r\n");
    EXPECT_EQ(Texts(model), QStringList{"A"});
    EXPECT_EQ(model.FirstProblem(), 0);
}
