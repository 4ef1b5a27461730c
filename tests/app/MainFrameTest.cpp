/*
 * Tests how the main frame stores and restores its placement, how the recent file list behaves and
 * how the application starts. It also covers opening quizzes from the command line, the recent
 * menu and drops, and how the desktop entry for the shell is written. Placement lives in the
 * profile group Horvantel as four integers: the frame's left and top corner and the view's right
 * and bottom edges. The helpers write and read those keys directly, so tests can set or check them
 * without a frame. The Application fixture clears the profile and turns off shell database updates
 * before each test; tests that open a quiz register the setup dialog's answer before the call that
 * shows it.
 */
#include "app/CKEPIROApp.h"
#include "app/CMainFrame.h"
#include "app/RecentFileList.h"
#include "app/ShellAssociation.h"
#include "drill/CKEPIROView.h"
#include "platform/core/Profile.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "support/ModalHelper.h"
#include "support/QuizFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Removes every key, so each case starts with no stored placement and an empty recent list.
void ClearProfile() {
    auto profile = OpenProfile();
    profile->clear();
}

// Writes the four keys in the form SaveWindowPlacement stores them, so a case can act as if an
// earlier run had quit there.
void WritePlacement(int left, int top, int right, int bottom) {
    auto profile = OpenProfile();
    profile->beginGroup(QStringLiteral("Horvantel"));
    profile->setValue(QStringLiteral("left"), left);
    profile->setValue(QStringLiteral("top"), top);
    profile->setValue(QStringLiteral("right"), right);
    profile->setValue(QStringLiteral("bottom"), bottom);
}

QList<int> ReadPlacement() {
    auto profile = OpenProfile();
    profile->beginGroup(QStringLiteral("Horvantel"));
    QList<int> values;
    for (const char* key : {"left", "top", "right", "bottom"})
        values << profile->value(QLatin1String(key), -9999).toInt();
    return values;
}

// Accepts the setup dialog with Enter when it opens.
void AcceptSetupDialogWithEnter() {
    // Must be called before the call that opens the quiz; Enter accepts the dialog once it is
    // shown.
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
}

QString Heading(const CKEPIROApp& app) {
    // The first line of the question text, which the tests compare with the expected question
    // heading.
    return app.m_pView->m_pQuestionText->text().section(u'\n', 0, 0);
}

QStringList RecentMenuTexts(const CMainFrame& frame) {
    QStringList texts;
    for (QAction* action : frame.m_recentActions)
        texts << action->text();
    return texts;
}

} // namespace

TEST(MainFramePlacement, RestoredFromTheProfileAsCoordinates) {
    // From the frame's corner to the view's right edge (stored less 1) and bottom edge (less 5),
    // then onto the screen.
    const struct {
        const char* name;
        bool stored;
        int left, top, right, bottom;
        QRect placement;
    } cases[] = {
        {"no entries", false, 0, 0, 0, 0, {0, 0, 1011, 745}},
        {"a small window away from the corner", true, 200, 150, 799, 545, {200, 150, 600, 400}},
        {"at the corner", true, 0, 0, 299, 195, {0, 0, 300, 200}},
        {"partly off the left edge", true, -1, 0, 599, 395, {-1, 0, 601, 400}},
        {"partly off the top edge", true, 20, -15, 619, 380, {20, -15, 600, 400}},
        {"from a larger monitor", true, 300, 200, 3303, 2935, {300, 200, 3004, 2740}},
        {"off every screen", true, 5000, 4000, 5599, 4395, {5000, 4000, 600, 400}},
        {"right of the right edge", true, 500, 400, 99, 95, {500, 400, 1, 1}},
    };
    // The expected rectangle is FitToArea of the case's placement on this machine's available
    // area, so the test holds on any screen size. Width is right less left plus 1 and height is
    // bottom less top plus 5: 200,150,799,545 gives 600x400. In the last case, 500,400,99,95 gives
    // -400 and -300, which become 1x1.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // One frame serves every case; each PreCreateWindow call reads the profile afresh.
    CMainFrame frame(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearProfile();
        if (c.stored)
            WritePlacement(c.left, c.top, c.right, c.bottom);
        FrameCreateParams cs;
        ASSERT_TRUE(frame.PreCreateWindow(cs));
        const QRect created(cs.x, cs.y, cs.cx, cs.cy);
        EXPECT_EQ(created, FitToArea(c.placement, available));
        EXPECT_TRUE(available.contains(created)) << available.width() << "x" << available.height();
        // The frame is to grow to the form only when no placement was stored.
        EXPECT_EQ(frame.m_bGrowToForm, !c.stored);
    }
}

TEST(MainFramePlacement, FitsOntoTheAvailableArea) {
    const QRect screen(0, 30, 1280, 994); // a panel along the top
    const struct {
        const char* name;
        QRect placement, fitted;
    } cases[] = {
        {"inside stays", {200, 150, 600, 400}, {200, 150, 600, 400}},
        {"under the panel moves down", {200, 0, 600, 400}, {200, 30, 600, 400}},
        {"off the right and bottom moves in", {1000, 900, 600, 400}, {680, 624, 600, 400}},
        {"off the left moves in", {-300, 100, 600, 400}, {0, 100, 600, 400}},
        {"wider shrinks", {100, 100, 2000, 400}, {0, 100, 1280, 400}},
        {"larger shrinks to the area", {-50, -50, 3000, 3000}, screen},
        {"on another monitor's place", {3000, 200, 600, 400}, {680, 200, 600, 400}},
    };
    // The area runs from y 30 to 1024 and up to x 1280. So a 600x400 window at 1000,900 moves left
    // to 1280-600 = 680 and up to 1024-400 = 624, and a width of 2000 becomes 1280 at x 0.
    for (const auto& c : cases)
        EXPECT_EQ(FitToArea(c.placement, screen), c.fitted) << c.name;
}

TEST(MainFramePlacement, SavesTheFrameCornerAndTheViewsRightAndBottom) {
    // The border, caption and menu bar around the view differ between desktops; the stored corner
    // is the frame's, whatever lies between it and the view.
    const struct {
        const char* name;
        QRect view;
        QPoint frame;
        QList<int> expected;
    } cases[] = {
        {"thick border and caption", QRect(QPoint(6, 48), QPoint(1003, 735)), {1, 6}, {1, 6, 1003, 731}},
        {"thin border", QRect(201, 190, 800, 600), {200, 150}, {200, 150, 1000, 785}},
        {"no frame at all", QRect(120, 142, 640, 480), {120, 120}, {120, 120, 759, 617}},
        {"partly off the top left", QRect(-29, 10, 400, 300), {-30, -10}, {-30, -10, 370, 305}},
    };
    // The stored left and top are the frame's corner, right is the view's QRect::right() and
    // bottom is QRect::bottom() less 4. For QRect(201, 190, 800, 600) that gives 201+800-1 = 1000
    // and 190+600-5 = 785, whatever border lies between frame and view.
    for (const auto& c : cases) {
        ClearProfile();
        CKEPIROView::SaveWindowPlacement(c.view, c.frame);
        EXPECT_EQ(ReadPlacement(), c.expected) << c.name;
    }
}

TEST(MainFramePlacement, FrameGrowsToTheFormOnlyOnceAndOnlyWithoutAStoredPlacement) {
    const struct {
        const char* name;
        bool stored;
        bool grows;
    } cases[] = {
        {"no placement stored", false, true},
        {"a small size stored", true, false},
    };
    for (const auto& c : cases) {
        ClearProfile();
        if (c.stored)
            WritePlacement(0, 0, 300, 200);
        // Each case uses a new frame and a new view.
        CMainFrame frame(nullptr);
        FrameCreateParams cs;
        ASSERT_TRUE(frame.PreCreateWindow(cs));
        // Smaller than the screen here, so that a growth can show.
        frame.resize(300, 200);
        auto* view = new CKEPIROView(&frame);
        // The view's flag is copied from the frame, which set it in PreCreateWindow.
        view->m_bGrowFrameToForm = frame.m_bGrowToForm;
        frame.setCentralWidget(view);
        view->OnInitialUpdate();
        // Activating the layout makes the view's size final, so frame minus view gives the border,
        // caption and menu bar around it.
        frame.layout()->activate();
        const QSize chrome = frame.size() - view->size();
        const QSize room = frame.screen()->availableGeometry().size();
        // The grown size is the form plus that chrome, capped by the available area, the cap
        // itself never below 300x200.
        const QSize grown = (view->FormSize() + chrome).boundedTo(room.expandedTo(QSize(300, 200)));
        // If the grown size came out at 300x200, growth and no growth could not be told apart, so
        // the case stops.
        ASSERT_NE(grown, QSize(300, 200));
        EXPECT_EQ(frame.size(), c.grows ? grown : QSize(300, 200)) << c.name;

        // The learner makes the window smaller; the next quiz keeps that size.
        frame.resize(300, 200);
        // A second OnInitialUpdate, as for the next quiz, must not grow the frame again.
        view->OnInitialUpdate();
        EXPECT_EQ(frame.size(), QSize(300, 200)) << c.name;
    }
}

TEST(RecentFiles, KeepsFourMostRecentFirstInTheProfile) {
    ClearProfile();
    RecentFileList list;
    // After a to d the list is d,c,b,a. Adding e pushes a out as the fifth, and the second c moves
    // to the front rather than appearing twice, giving c,e,d,b.
    for (const char* path : {"/q/a.kwz", "/q/b.kwz", "/q/c.kwz", "/q/d.kwz", "/q/e.kwz", "/q/c.kwz"})
        list.Add(QString::fromLatin1(path));
    const QStringList expected = {"/q/c.kwz", "/q/e.kwz", "/q/d.kwz", "/q/b.kwz"};
    EXPECT_EQ(list.Files(), expected);
    list.WriteList();
    // File1 holds the most recent path.
    EXPECT_EQ(OpenProfile()->value(QStringLiteral("Recent File List/File1")).toString(),
              QStringLiteral("/q/c.kwz"));
    RecentFileList read;
    read.ReadList();
    EXPECT_EQ(read.Files(), expected);

    // Remove takes a zero-based index, so 1 drops e.
    read.Remove(1);
    read.WriteList();
    RecentFileList after;
    after.ReadList();
    EXPECT_EQ(after.Files(), QStringList({"/q/c.kwz", "/q/d.kwz", "/q/b.kwz"}));
    // WriteList also deletes keys beyond the list's new length, so the old fourth entry does not
    // come back on ReadList.
    EXPECT_FALSE(OpenProfile()->contains(QStringLiteral("Recent File List/File4")));
}

// Each test gets an empty profile, a temporary folder for quiz files and an app whose
// m_bUpdateShellDatabases is off before InitInstance runs.
class Application : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProfile();
        app.m_bUpdateShellDatabases = false;
    }
    QTemporaryDir folder;
    CKEPIROApp app;
};

TEST_F(Application, StartsUntitledWithinTheScreenAndNoLargerThanTheForm) {
    // A placement larger than the form, and than the test's screen.
    WritePlacement(40, 30, 1600, 1200);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("無題 - KEPIRO"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.m_pMainWnd));
    EXPECT_TRUE(app.m_pMainWnd->screen()->availableGeometry().contains(app.m_pMainWnd->frameGeometry()));
    const QSize view = app.m_pView->size(), form = app.m_pView->FormSize();
    // The view may be smaller than the form but never larger.
    EXPECT_TRUE(view.width() <= form.width() && view.height() <= form.height());
    EXPECT_EQ(app.m_pView->m_pQuestionText->text(), QString());
    // With no recent files the menu shows only its placeholder.
    EXPECT_TRUE(app.m_pMainWnd->m_pRecentPlaceholder->isVisible());
    EXPECT_TRUE(RecentMenuTexts(*app.m_pMainWnd).isEmpty());
}

TEST_F(Application, SmallStoredSizeIsKeptAndTheFormScrolls) {
    // 299,195 restores to 300x200 counting the frame's left border and caption, so the widget's
    // size plus those margins must be 300x200. The form is larger than that, so both scroll bars
    // get a range.
    WritePlacement(0, 0, 299, 195);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.m_pMainWnd));
    const QMargins frame = app.m_pMainWnd->windowHandle()->frameMargins();
    EXPECT_EQ(app.m_pMainWnd->size() + QSize(frame.left(), frame.top()), QSize(300, 200));
    EXPECT_GT(app.m_pView->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(app.m_pView->verticalScrollBar()->maximum(), 0);
}

// A window smaller than the form, away from the corner, quit and started again three times.
TEST_F(Application, ComesBackWhereItWasLeftAtItsSize) {
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    app.m_pMainWnd->move(123, 77);
    app.m_pMainWnd->resize(500, 350);
    // The window system moves the frame asynchronously, so the test waits until the corner is
    // where it was put.
    ASSERT_TRUE(WaitFor([&] { return app.m_pMainWnd->frameGeometry().topLeft() == QPoint(123, 77); }));
    const QRect left = app.m_pMainWnd->geometry();
    // QuitProgram writes the placement that each later start reads.
    app.m_pView->QuitProgram();
    ASSERT_TRUE(WaitFor([&] { return !app.m_pMainWnd->isVisible(); }));

    // Three starts in a row check that saving and restoring do not drift by the border on each
    // round trip.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        CKEPIROApp again;
        again.m_bUpdateShellDatabases = false;
        ASSERT_TRUE(again.InitInstance({QStringLiteral("kepiro")}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(again.m_pMainWnd));
        EXPECT_EQ(again.m_pMainWnd->frameGeometry().topLeft(), QPoint(123, 77));
        EXPECT_EQ(again.m_pMainWnd->geometry(), left);
        again.m_pView->QuitProgram();
        ASSERT_TRUE(WaitFor([&] { return !again.m_pMainWnd->isVisible(); }));
    }
}

TEST_F(Application, PlacementOffTheScreensComesOntoTheScreen) {
    // A 600x400 frame stored far off any screen.
    WritePlacement(5000, 4000, 5599, 4395);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.m_pMainWnd));
    EXPECT_TRUE(app.m_pMainWnd->screen()->availableGeometry().contains(app.m_pMainWnd->frameGeometry()));
    // The placement held the frame's left border and caption.
    const QMargins frame = app.m_pMainWnd->windowHandle()->frameMargins();
    EXPECT_EQ(app.m_pMainWnd->size() + QSize(frame.left(), frame.top()), QSize(600, 400));
}

TEST_F(Application, OpensTheQuizNamedOnTheCommandLine) {
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    // The dialog answer and the recorder are set up before InitInstance, which opens the quiz and
    // shows the dialog.
    AcceptSetupDialogWithEnter();
    MessageBoxRecorder boxes;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("quiz.kwz - KEPIRO"));
    EXPECT_EQ(app.m_pDocument->m_bLoaded, 1);
    EXPECT_EQ(Heading(app), QStringLiteral("第1問"));
    // Opening creates the record file beside the quiz, with the .hkd suffix.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("quiz.hkd"))));
    EXPECT_EQ(OpenProfile()->value(QStringLiteral("Recent File List/File1")).toString(), quiz);
    // Menu texts carry an &1 accelerator before the path.
    EXPECT_EQ(RecentMenuTexts(*app.m_pMainWnd), QStringList{QStringLiteral("&1 ") + quiz});
    EXPECT_FALSE(app.m_pMainWnd->m_pRecentPlaceholder->isVisible());
}

TEST_F(Application, StartFailsWhenTheNamedQuizCannotBeRead) {
    MessageBoxRecorder boxes;
    EXPECT_FALSE(
        app.InitInstance({QStringLiteral("kepiro"), folder.filePath(QStringLiteral("missing.kwz"))}));
    // A path that does not exist makes InitInstance fail after exactly one message.
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(Application, EmptyQuizOnTheCommandLineStartsWithNothingLoaded) {
    QFile empty(folder.filePath(QStringLiteral("empty.kwz")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    MessageBoxRecorder boxes;
    // A zero-byte quiz is no error at start. The window opens untitled with nothing loaded and no
    // message, and the path stays out of the recent list.
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), empty.fileName()}));
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("無題 - KEPIRO"));
    EXPECT_EQ(app.m_pDocument->m_bLoaded, 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(RecentMenuTexts(*app.m_pMainWnd).isEmpty());
}

TEST_F(Application, FolderOrPipeOnTheCommandLineIsReportedAndEndsTheStart) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.kwz")));
    const QString pipe = folder.filePath(QStringLiteral("pipe.kwz"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {folder.filePath(QStringLiteral("folder.kwz")), pipe}) {
        // A fresh app for each path, with shell updates turned off as in SetUp.
        CKEPIROApp other;
        other.m_bUpdateShellDatabases = false;
        MessageBoxRecorder boxes;
        EXPECT_FALSE(other.InitInstance({QStringLiteral("kepiro"), path}));
        ASSERT_EQ(boxes.texts.size(), 1) << path.toStdString();
        EXPECT_EQ(boxes.texts[0], path + QStringLiteral(" を開けませんでした。"));
    }
}

TEST_F(Application, EmptyFileFromTheRecentListOrADropLeavesTheRunningDrillAlone) {
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    QFile empty(folder.filePath(QStringLiteral("empty.kwz")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The empty file goes into the stored recent list before start. Opening quiz then puts quiz
    // first, so the empty file becomes the second menu entry.
    app.m_recentFiles.Add(empty.fileName());
    app.m_recentFiles.WriteList();
    AcceptSetupDialogWithEnter();
    MessageBoxRecorder boxes;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
    // One answer moves the drill to question 2, so a reload would show as a return to question 1.
    app.m_pView->OnAnswer();
    ASSERT_EQ(Heading(app), QStringLiteral("第2問"));
    const QStringList recent = RecentMenuTexts(*app.m_pMainWnd);
    const QStringList messages = boxes.texts;

    // The empty file is opened once from the recent menu and once by a drop. Neither may change
    // the drill, the title, the document path or the recent menu, and neither may add a message;
    // unlike a missing file, the entry stays in the menu.
    app.m_pMainWnd->m_recentActions[1]->trigger();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(empty.fileName())});
    QDropEvent drop(app.m_pView->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.m_pMainWnd, &drop);
    QApplication::processEvents();

    EXPECT_EQ(Heading(app), QStringLiteral("第2問"));
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("quiz.kwz - KEPIRO"));
    EXPECT_EQ(app.m_pDocument->GetPathName(), quiz);
    EXPECT_EQ(RecentMenuTexts(*app.m_pMainWnd), recent);
    EXPECT_EQ(boxes.texts, messages);
}

TEST_F(Application, NewDocumentKeepsTheQuizAndItsRecordAndSaveWritesNothing) {
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    QFile original(quiz);
    original.open(QIODevice::ReadOnly);
    const QByteArray bytes = original.readAll();
    original.close();
    AcceptSetupDialogWithEnter();
    MessageBoxRecorder boxes;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
    const std::string record = app.m_pDocument->m_strRecordFile;
    app.m_pView->OnAnswer();
    ASSERT_EQ(Heading(app), QStringLiteral("第2問"));

    // The window must be active for the Ctrl+N and Ctrl+S shortcuts to reach it.
    app.m_pMainWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.m_pMainWnd));
    QTest::keyClick(app.m_pMainWnd, Qt::Key_N, Qt::ControlModifier);
    // A new document makes the title untitled but keeps the loaded quiz and its record file,
    // restarts at question 1 and creates no file.
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("無題 - KEPIRO"));
    EXPECT_EQ(app.m_pDocument->m_bLoaded, 1);
    EXPECT_EQ(Heading(app), QStringLiteral("第1問"));
    EXPECT_EQ(app.m_pDocument->m_strRecordFile, record);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"quiz.hkd", "quiz.kwz"}));

    // Saving leaves the quiz's bytes as they were.
    QTest::keyClick(app.m_pMainWnd, Qt::Key_S, Qt::ControlModifier);
    original.open(QIODevice::ReadOnly);
    EXPECT_EQ(original.readAll(), bytes);
}

TEST_F(Application, DroppedQuizFileOpens) {
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("dropped.kwz"));
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    MessageBoxRecorder boxes;
    AcceptSetupDialogWithEnter();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(quiz)});
    const QPoint at = app.m_pView->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.m_pMainWnd, &enter);
    // The frame must accept the drag enter, or a real drag would never deliver the drop.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.m_pMainWnd, &drop);

    // Loading may follow the drop later, so the test waits for m_bLoaded.
    ASSERT_TRUE(WaitFor([&] { return app.m_pDocument->m_bLoaded == 1; }));
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("dropped.kwz - KEPIRO"));
    EXPECT_EQ(Heading(app), QStringLiteral("第1問"));
}

TEST_F(Application, RecentEntryThatNoLongerOpensLeavesTheList) {
    const QString kept = WriteTwoQuestionQuiz(folder, QStringLiteral("kept.kwz"));
    const QString gone = folder.filePath(QStringLiteral("gone.kwz"));
    app.m_recentFiles.Add(kept);
    // gone is added last and so comes first in the menu; no file was ever written at that path.
    app.m_recentFiles.Add(gone);
    app.m_recentFiles.WriteList();
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    ASSERT_EQ(RecentMenuTexts(*app.m_pMainWnd).size(), 2);

    MessageBoxRecorder boxes;
    // Triggering the entry that cannot be opened shows one message and removes that entry from
    // both the menu and the stored list.
    app.m_pMainWnd->m_recentActions[0]->trigger();
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(RecentMenuTexts(*app.m_pMainWnd), QStringList{QStringLiteral("&1 ") + kept});
    RecentFileList stored;
    stored.ReadList();
    EXPECT_EQ(stored.Files(), QStringList{kept});
}

TEST_F(Application, QuittingWritesThePlacementAndClosesTheWindow) {
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    CKEPIROView* view = app.m_pView;
    const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QPoint corner = app.m_pMainWnd->frameGeometry().topLeft();
    // The expected entries follow the rule SaveWindowPlacement keeps: the frame corner, then the
    // view's right edge in screen coordinates and its top plus height less 5.
    const QList<int> expected = {corner.x(), corner.y(), onScreen.left() + onScreen.width() - 1,
                                 onScreen.top() + onScreen.height() - 5};
    view->QuitProgram();
    // QuitProgram writes the placement at once and releases the player.
    EXPECT_EQ(view->m_pPlayer, nullptr);
    EXPECT_EQ(ReadPlacement(), expected);
    // The profile is cleared before the close finishes, which shows that the close writes the
    // entries a second time.
    ClearProfile();
    ASSERT_TRUE(WaitFor([&] { return !app.m_pMainWnd->isVisible(); }));
    EXPECT_EQ(ReadPlacement(), expected) << "the close writes the same entries again";
}

TEST(ShellFileTypes, DesktopEntryNamesTheProgramAndIsWrittenOnlyWhenChanged) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString program = QStringLiteral("/opt/my quiz/kepiro");
    // The first call writes the desktop entry, the MIME package and the icon under the generic
    // data location, and returns true.
    ASSERT_TRUE(RegisterShellFileTypes(program, false));
    QFile entry(data + QStringLiteral("/applications/kepiro.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    entry.close();
    EXPECT_TRUE(text.contains("Exec=\"/opt/my quiz/kepiro\" %f\n"));
    EXPECT_TRUE(text.contains("MimeType=application/x-kepiro-document;\n"));
    QFile mime(data + QStringLiteral("/mime/packages/kepiro.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<glob pattern=\"*.kwz\"/>"));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/icons/hicolor/256x256/apps/kepiro.png")));

    // With nothing changed the second call returns false; an entry whose Exec line differs makes
    // the next call write it again and return true.
    EXPECT_FALSE(RegisterShellFileTypes(program, false));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nExec=/elsewhere/kepiro\n");
    entry.close();
    EXPECT_TRUE(RegisterShellFileTypes(program, false));
}

TEST(ShellFileTypes, ExecLineQuotesThePath) {
    const struct {
        QString program;
        QString line;
    } cases[] = {
        {QStringLiteral("/usr/bin/kepiro"), QStringLiteral("\"/usr/bin/kepiro\" %f")},
        {QStringLiteral("/a b/kepiro"), QStringLiteral("\"/a b/kepiro\" %f")},
        {QStringLiteral("/a\"b/$x`y/kepiro"), QStringLiteral("\"/a\\\\\"b/\\\\$x\\\\`y/kepiro\" %f")},
        {QStringLiteral("/a\\b/kepiro"), QStringLiteral("\"/a\\\\\\\\b/kepiro\" %f")},
        {QStringLiteral("/100%/kepiro"), QStringLiteral("\"/100%%/kepiro\" %f")},
    };
    // The path goes in double quotes with a backslash before each quote, dollar, backtick and
    // backslash, then every backslash is doubled once more for desktop entry string escaping, and
    // % becomes %%. So in the file text a quote in the path appears as two backslashes and the
    // quote, and a single backslash appears as four backslashes.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecLine(c.program), c.line) << c.program.toStdString();
}
