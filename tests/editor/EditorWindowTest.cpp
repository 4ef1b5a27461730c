/*
 * Exercises the quiz editor window through its real dialogs, either beside a running drill (the
 * fixture starts the app on a two-question quiz) or opened alone with QuizEditorWindow::Open. Each
 * dialog a call will raise is answered in advance: a WhenModal callback clicks the chosen button,
 * so OnSave or OnSaveAs returns only after the box is dismissed. Results are checked against the
 * raw bytes on disk before and after, the model's state and the window title. The last test runs
 * the kepiro program next to the test binary and checks its exit code and standard error.
 */
#include "app/CKEPIROApp.h"
#include "app/CMainFrame.h"
#include "editor/QuizEditorWindow.h"
#include "platform/core/Texts.h"
#include "support/ModalHelper.h"
#include "support/QuizFiles.h"
#include "support/RunProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

// The editor's window with the drill window around it, and kepiro --edit.

namespace {

// An unreadable or missing file yields an empty array, so such a file compares equal to an empty
// one.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches on the model's path among visible top-level windows; nullptr when none, which lets the
// OnEditQuiz test tell a reused window from a new one.
QuizEditorWindow* EditorOf(const QString& path) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<QuizEditorWindow*>(widget))
            if (editor->isVisible() && editor->Model()->Path() == path)
                return editor;
    return nullptr;
}

// The Discard answer is queued only when the model is modified.
void CloseWithoutSaving(QuizEditorWindow* editor) {
    if (editor->Model()->IsModified())
        WhenModal(
            [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Discard)->click(); });
    editor->close();
}

class EditorWithDrill : public ::testing::Test {
protected:
    void SetUp() override {
        app.m_bUpdateShellDatabases = false;
        quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
        // Presses Return on the first modal dialog InitInstance shows, so start-up does not wait
        // on it.
        WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
        MessageBoxRecorder boxes; // the new record's note
        ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
        // The save test depends on a running drill, since that is what makes the editor ask before
        // saving.
        ASSERT_EQ(app.m_pDocument->m_bFinished, 0);
    }
    // Members are destroyed in reverse order, so the app goes before the folder that holds its
    // quiz is removed.
    QTemporaryDir folder;
    QString quiz;
    CKEPIROApp app;
};

} // namespace

// With a drill running on the quiz the author is asked first; declining saves nothing and keeps
// the changes, agreeing saves and loads the quiz into the drill window as its File menu does.
TEST_F(EditorWithDrill, SaveAsksBeforeAbandoningTheDrillAndReloadsTheQuiz) {
    app.m_pMainWnd->OnEditQuiz();
    QuizEditorWindow* editor = EditorOf(quiz);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("問題の編集 - quiz.kwz"));
    // Asking again brings the same window.
    app.m_pMainWnd->OnEditQuiz();
    EXPECT_EQ(EditorOf(quiz), editor);

    // Appending keeps the original text, so the reloaded drill shows "一問目!\n" below.
    editor->m_pQuestion->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->m_pQuestion, QStringLiteral("!"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("*問題の編集 - quiz.kwz"));
    const QByteArray before = ReadFile(quiz);
    QString asked;
    // Cancel must leave both the file bytes and the modified flag as they were.
    WhenModal([&](QWidget* box) {
        asked = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(editor->OnSave());
    EXPECT_EQ(asked, QStringLiteral("実行中のドリルを中止して、保存した問題を読み込みます。"));
    EXPECT_EQ(ReadFile(quiz), before);
    EXPECT_TRUE(editor->Model()->IsModified());

    // OK saves; the drill then reloads and shows its setup dialog again, which the next handler
    // answers.
    WhenModal([](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click(); });
    ASSERT_TRUE(editor->OnSave());
    EXPECT_NE(ReadFile(quiz), before);
    bool setupShown = false;
    WhenModal([&](QWidget* dialog) {
        setupShown = true;
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    // The reload is waited for in the event loop rather than assumed done when OnSave returns.
    ASSERT_TRUE(WaitFor([&] { return setupShown; }));
    ASSERT_TRUE(
        WaitFor([&] { return app.m_pDocument->m_pQuestions.size() == 2 && app.m_pDocument->m_bLoaded; }));
    EXPECT_EQ(FromCp932(app.m_pDocument->m_pQuestions[0].m_strText), QStringLiteral("一問目!\n"));
    EXPECT_EQ(app.m_pDocument->m_bFinished, 0);
    // The asterisk goes once the save succeeds.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("問題の編集 - quiz.kwz"));
    editor->close();
}

TEST_F(EditorWithDrill, SaveIsRefusedWithTheListOfProblems) {
    app.m_pMainWnd->OnEditQuiz();
    QuizEditorWindow* editor = EditorOf(quiz);
    ASSERT_TRUE(editor);
    // Clearing the text and unticking the only correct choice raises two problems on question 2 at
    // once.
    editor->SelectQuestion(1);
    editor->m_pQuestion->clear();
    editor->m_pCorrect[0]->click();
    EXPECT_TRUE(editor->m_pQuestionProblem->isVisible());
    EXPECT_TRUE(editor->m_pAnswersProblem->isVisible());
    const QByteArray before = ReadFile(quiz);
    // Moving away first shows that a refused save selects the faulty question again.
    editor->SelectQuestion(0);
    {
        // Scoped to this block so only the refusal's box is recorded.
        MessageBoxRecorder boxes;
        EXPECT_FALSE(editor->OnSave());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("問題 2: the question text is empty")))
            << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("問題 2: 0 correct answers")));
    }
    EXPECT_EQ(ReadFile(quiz), before);
    // The question to mend is shown.
    EXPECT_EQ(editor->CurrentRow(), 1);
    CloseWithoutSaving(editor);
}

// A missing file is a new quiz of that name; a rejected one opens at its first problem.
TEST(EditorWindow, MissingFileIsANewQuizAndARejectedOneOpensAtItsProblem) {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("new.kwz"));
    // A missing path gives a one-question model and creates no file until saved.
    QuizEditorWindow* editor = QuizEditorWindow::Open(missing);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("問題の編集 - new.kwz"));
    EXPECT_EQ(editor->Model()->Count(), 1);
    EXPECT_FALSE(QFile::exists(missing));
    editor->close();

    const QString rejected = folder.filePath(QStringLiteral("bad.kwz"));
    QFile file(rejected);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2\r\nv1.1:1:2:0:1\r\nA\r\nok\r\n\r\nno\r\n\r\nstray line\r\n");
    file.close();
    editor = QuizEditorWindow::Open(rejected);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->CurrentRow(), 1);
    EXPECT_EQ(editor->m_pQuestion->toPlainText(), QStringLiteral("stray line"));
    EXPECT_TRUE(editor->m_pFileProblems->isVisible());
    EXPECT_TRUE(editor->m_pFileProblems->text().contains(QStringLiteral("8 行目")));
    editor->close();
}

// Compares the full caption, mnemonic included, so callers pass texts such as "上書き(&O)".
QAbstractButton* ButtonCaptioned(QWidget* box, const QString& caption) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// A name typed without ".kwz" is asked about as the full name is, before anything is replaced; the
// question says that the record beside it goes too.
TEST(EditorWindow, SaveAsAsksBeforeReplacingANameTypedWithoutItsSuffix) {
    QTemporaryDir folder;
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    const QString other = WriteQuiz(folder, QStringLiteral("other.kwz"), {QStringLiteral("尊敬語")});
    // An existing record beside the target is what makes the question mention that it is replaced
    // too.
    QFile record(folder.filePath(QStringLiteral("other.hkd")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("'hkd1\r\n10/10\r\n");
    record.close();
    const QByteArray before = ReadFile(other);
    QuizEditorWindow* editor = QuizEditorWindow::Open(quiz);
    ASSERT_TRUE(editor);
    QString asked;
    // The inner WhenModal, given the file dialog, answers the box raised over it; it is set up
    // before accept, since accepting raises that box.
    WhenModal([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_TRUE(files);
        WhenModal(
            [&](QWidget* box) {
                asked = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            },
            dialog);
        // Typed without the suffix; it is still treated as other.kwz.
        files->selectFile(folder.filePath(QStringLiteral("other")));
        QMetaObject::invokeMethod(files, "accept");
    });
    EXPECT_FALSE(editor->OnSaveAs());
    EXPECT_EQ(asked, QStringLiteral("「other.kwz」は既にあります。置き換えますか？\n"
                                    "正解率ファイル「other.hkd」も、この問題の正解率で置き換えます。"));
    EXPECT_EQ(ReadFile(other), before);
    editor->close();
}

// Saving over a quiz another program changed since it was read asks first: cancel keeps both
// versions, overwrite writes the editor's, reload reads the file again after a second yes.
TEST(EditorWindow, SavingOverAFileAnotherProgramChangedAsksFirst) {
    QTemporaryDir folder;
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    QuizEditorWindow* editor = QuizEditorWindow::Open(quiz);
    ASSERT_TRUE(editor);
    editor->Model()->EditText(0, EditorField::Explanation, 0, QStringLiteral("解説"));
    // The file is removed first because QFile::copy does not overwrite an existing file.
    const auto changeOnDisk = [&](const QStringList& texts) {
        QTemporaryDir scratch;
        QFile::remove(quiz);
        QFile::copy(WriteQuiz(scratch, QStringLiteral("q.kwz"), texts), quiz);
    };
    // The handler captures by value because it runs after answer has returned.
    const auto answer = [&](const QString& caption, QString* asked = nullptr) {
        WhenModal([=](QWidget* box) {
            if (asked)
                *asked = static_cast<QMessageBox*>(box)->text();
            ASSERT_TRUE(ButtonCaptioned(box, caption)) << caption.toStdString();
            ButtonCaptioned(box, caption)->click();
        });
    };
    changeOnDisk({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    const QByteArray theirs = ReadFile(quiz);
    QString asked;
    answer(QStringLiteral("キャンセル"), &asked);
    EXPECT_FALSE(editor->OnSave());
    EXPECT_TRUE(asked.startsWith(QStringLiteral("「quiz.kwz」は他のプログラムで変更されています。")))
        << asked.toStdString();
    EXPECT_EQ(ReadFile(quiz), theirs);

    // Overwrite writes exactly the editor's bytes over the other program's version.
    answer(QStringLiteral("上書き(&O)"));
    EXPECT_TRUE(editor->OnSave());
    EXPECT_EQ(ReadFile(quiz).toStdString(), editor->Model()->QuizBytes());

    editor->Model()->EditText(0, EditorField::Explanation, 0, QStringLiteral("解説2"));
    changeOnDisk({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    // Reload needs a second Yes; OnSave then returns false, the edit is dropped and the model
    // holds the three questions from disk.
    WhenModal([&](QWidget* box) {
        WhenModal(
            [](QWidget* second) { static_cast<QMessageBox*>(second)->button(QMessageBox::Yes)->click(); },
            box);
        ButtonCaptioned(box, QStringLiteral("再読み込み(&R)"))->click();
    });
    EXPECT_FALSE(editor->OnSave());
    EXPECT_EQ(editor->Model()->Count(), 3);
    EXPECT_FALSE(editor->Model()->IsModified());
    EXPECT_EQ(ReadFile(quiz), theirs);
    editor->close();
}

TEST(EditorWindow, EveryControlHasItsAccessibleName) {
    QuizEditorWindow* editor = QuizEditorWindow::Open({});
    ASSERT_TRUE(editor);
    QStringList names{editor->m_pList->accessibleName(), editor->m_pQuestion->accessibleName(),
                      editor->m_pExplanation->accessibleName(), editor->m_pTrueFalse->accessibleName()};
    // Each choice field is followed by its correct box, five of each.
    for (int k = 0; k < 5; ++k)
        names << editor->m_pChoice[k]->accessibleName() << editor->m_pCorrect[k]->accessibleName();
    EXPECT_EQ(names, QStringList({"問題の一覧", "問題", "解説", "○×問題", "選択肢1", "正解1", "選択肢2",
                                  "正解2", "選択肢3", "正解3", "選択肢4", "正解4", "選択肢5", "正解5"}));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("問題の編集 - 無題"));
    editor->close();
}

TEST(EditCommandLine, FileThatCannotBeReadOrTwoFilesEndWithCode2) {
    QTemporaryDir folder;
    const QString kepiro = QCoreApplication::applicationDirPath() + QStringLiteral("/kepiro");
    // A folder path cannot be read as a quiz.
    Outcome run = RunProgram(kepiro, {QStringLiteral("--edit"), folder.path()});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("kepiro: cannot read ")) << run.err.constData();
    // Two file arguments are refused in the same way as an unreadable one.
    run = RunProgram(kepiro, {QStringLiteral("--edit"), QStringLiteral("a.kwz"), QStringLiteral("b.kwz")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("--edit takes at most one file.")) << run.err.constData();
}
