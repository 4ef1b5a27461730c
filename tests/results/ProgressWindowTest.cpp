/*
 * Tests the progress window, CProgressDlg, and the commands that open it, inside the test process.
 * ProgressWindow fills a four-question CKEPIRODoc whose counts in memory differ from the record on
 * disk. It checks that the window shows the disk record, the quiz's drills as score marks per mode
 * and as rate bands, a summary line, accessible names, a theme that follows the palette, and a
 * kept size. ProgressCommand starts the whole application and answers its modal dialogs through
 * WhenModal. It checks that the window follows whichever quiz is open and that each results dialog
 * appends a drill to DrillHistory.
 */
#include "app/CKEPIROApp.h"
#include "app/CMainFrame.h"
#include "drill/CKEPIROView.h"
#include "drill/CModeSelectDlg.h"
#include "platform/core/Profile.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/AnswerRecord.h"
#include "results/CProgressDlg.h"
#include "results/CResultButtonsDlg.h"
#include "results/CResultPickDlg.h"
#include "results/DrillHistory.h"
#include "results/ProgressFigures.h"
#include "results/QuestionTableModel.h"
#include "support/Accessibility.h"
#include "support/ModalHelper.h"
#include "support/QuizFiles.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <set>

namespace {

// An ASSERT here returns only from this helper; the calling test goes on, with the failure
// recorded.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as "(missing)", so a removed file never equals expected
// bytes.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Question numbers in the row order of the table's own model, so any sorting the window applied is
// seen.
std::vector<int> TableNumbers(const CProgressDlg& window) {
    std::vector<int> numbers;
    const QAbstractItemModel* model = window.m_pTable->model();
    for (int r = 0; r < model->rowCount(); ++r)
        numbers.push_back(model->index(r, QuestionTableModel::NumberColumn).data().toInt());
    return numbers;
}

// Points of the score chart per mode name, and the bar heights of the rate chart.
std::map<QString, int> MarksPerMode(const CProgressDlg& window) {
    // Counts the points of each scatter series by its name; a mode with no drills still appears,
    // with 0.
    std::map<QString, int> marks;
    for (QAbstractSeries* series : window.m_pScoreChart->series())
        if (auto* scatter = qobject_cast<QScatterSeries*>(series))
            marks[scatter->name()] = static_cast<int>(scatter->count());
    return marks;
}

// The first horizontal axis of the score chart when it is a date-time axis, otherwise null.
QDateTimeAxis* TimeAxis(const CProgressDlg& window) {
    const QList<QAbstractAxis*> axes = window.m_pScoreChart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QDateTimeAxis*>(axes.constFirst());
}

// The bar heights of the first bar set of each bar series, read in order.
std::vector<int> Bands(const CProgressDlg& window) {
    std::vector<int> heights;
    for (QAbstractSeries* series : window.m_pBandChart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            for (int i = 0; i < bars->barSets().value(0)->count(); ++i)
                heights.push_back(static_cast<int>(bars->barSets()[0]->at(i)));
    return heights;
}

// A drill of four positions whose correct count follows the score: 75 gives 75 * 4 / 100 = 3, and
// 50 gives 2.
DrillHistoryRow Drill(const QString& quiz, const char* when, DrillKind kind, int score, qint64 seconds) {
    DrillHistoryRow row;
    row.finished = QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    row.quizPath = quiz;
    row.kind = kind;
    row.positions = 4;
    row.correct = score * 4 / 100;
    row.score = score;
    row.seconds = seconds;
    return row;
}

// A loaded quiz of four questions whose counts in memory differ from those on disk, as in a
// running drill.
class ProgressWindow : public ::testing::Test {
protected:
    // The document is filled by hand with no quiz file on disk. Its counts in memory are all 9/9,
    // while the record holds 1/2, 0/0, 3/3, 0/1, so any 9 on screen would mean the window read
    // memory instead of the disk.
    void SetUp() override {
        quiz = dir.filePath(QStringLiteral("kanji.kwz"));
        record = dir.filePath(QStringLiteral("kanji.hkd"));
        doc.SetPathName(quiz);
        doc.m_nCount = 4;
        doc.m_bLoaded = 1;
        doc.m_pQuestions.assign(4, QuizQuestion{});
        for (int i = 0; i < 4; ++i)
            doc.m_pQuestions[i].m_strText = ToCp932(QStringLiteral("問%1の一行目\n二行目").arg(i + 1));
        doc.m_pStats.assign(4, AnswerStat{9, 9, 0});
        doc.m_strRecordFile = QFile::encodeName(record).toStdString();
        WriteBytes(record, "'hkd4\r\n1/2\r\n0/0\r\n3/3\r\n0/1\r\n");
    }
    // Only one progress window is open at a time, and it outlives a test unless deleted, so each
    // test starts without one.
    void TearDown() override {
        if (CProgressDlg* window = CProgressDlg::OpenWindow())
            delete window;
    }
    QTemporaryDir dir;
    QString quiz, record;
    CKEPIRODoc doc;
};

// The other quiz's drill sits between this quiz's drills in time and must be left out of every
// figure.
TEST_F(ProgressWindow, ShowsTheRecordOnDiskAndTheQuizHistory) {
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2024-04-01 10:00:00", DrillKind::Random, 50, 100)));
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2024-04-02 10:00:00", DrillKind::Review, 100, 20)));
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2024-04-08 10:00:00", DrillKind::Sequential, 75, 3600)));
    ASSERT_TRUE(DrillHistory::Append(
        Drill(dir.filePath("other.kwz"), "2024-04-03 10:00:00", DrillKind::Random, 0, 5)));
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

    CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("成績 - kanji.kwz"));
    // Never asked, then 0 of 1, then 1 of 2, then 3 of 3.
    EXPECT_EQ(TableNumbers(*window), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(window->m_pTable->model()->index(0, QuestionTableModel::QuestionColumn).data().toString(),
              QStringLiteral("問2の一行目"));
    // Question 2 was never asked, so 3 of 4 were. The rate is 4 right of 6 asked, 66.7%. The three
    // drills take 100 + 20 + 3600 = 3720 s, which is 1時間2分0秒.
    EXPECT_EQ(window->m_pSummary->text(),
              QStringLiteral("出題済み 3/4問　正解率 66.7%　ドリル 3回　合計 1時間2分0秒"));
    // One mark for each of the quiz's three drills, and the practice series present but empty.
    EXPECT_EQ(MarksPerMode(*window), (std::map<QString, int>{{QStringLiteral("ランダム"), 1},
                                                             {QStringLiteral("連続"), 1},
                                                             {QStringLiteral("復習"), 1},
                                                             {QStringLiteral("練習"), 0}}));
    // Question 2 never asked, question 4 at 0%, question 1 at 50% and question 3 at 100% fall in
    // the first, second, fourth and sixth of the six bands.
    EXPECT_EQ(Bands(*window), (std::vector<int>{1, 1, 0, 1, 0, 1}));
    // Ctrl+R again brings the same window forward.
    EXPECT_EQ(CProgressDlg::ShowProgress(nullptr), window);

    // A drill ends: the record on disk and the history change, the open window follows.
    WriteBytes(record, "'hkd4\r\n2/3\r\n1/1\r\n3/3\r\n0/1\r\n");
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2024-04-09 10:00:00", DrillKind::Random, 100, 40)));
    CProgressDlg::RefreshIfOpen();
    // The new record gives rates 66.7, 100, 100 and 0 for questions 1 to 4. The table lists them
    // by rising rate, and the bands change to 0% once, 66.7% once and 100% twice.
    EXPECT_EQ(TableNumbers(*window), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(MarksPerMode(*window)[QStringLiteral("ランダム")], 2);
    EXPECT_EQ(Bands(*window), (std::vector<int>{0, 1, 0, 0, 1, 2}));

    // The folder's file list is compared with the one taken before the window opened.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore) << "the window writes nothing";
    EXPECT_EQ(ReadBytes(record), QByteArray("'hkd4\r\n2/3\r\n1/1\r\n3/3\r\n0/1\r\n"));
}

// Five drills of one day, and a history over two years.
TEST_F(ProgressWindow, TimeAxisAndMarksTellDrillsApart) {
    // Five drills within one day give axis labels with the time.
    for (const char* when : {"2024-12-12 08:00:00", "2024-12-12 10:30:00", "2024-12-12 13:00:00",
                             "2024-12-12 16:15:00", "2024-12-12 19:45:00"})
        ASSERT_TRUE(DrillHistory::Append(Drill(quiz, when, DrillKind::Random, 50, 60)));
    CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
    ASSERT_TRUE(TimeAxis(*window));
    EXPECT_EQ(TimeAxis(*window)->format().toStdString(), "MM/dd HH:mm");

    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2023-03-01 10:00:00", DrillKind::Sequential, 75, 60)));
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2023-06-01 10:00:00", DrillKind::Review, 100, 60)));
    CProgressDlg::RefreshIfOpen();
    // Once the history spans years, the labels switch to the full date.
    EXPECT_EQ(TimeAxis(*window)->format().toStdString(), "yyyy/MM/dd");

    // Each mode keeps its own marker shape, so the marks can be told apart without colour.
    std::map<QString, QScatterSeries::MarkerShape> shapes;
    for (QAbstractSeries* series : window->m_pScoreChart->series())
        if (auto* scatter = qobject_cast<QScatterSeries*>(series))
            shapes[scatter->name()] = scatter->markerShape();
    EXPECT_EQ(shapes, (std::map<QString, QScatterSeries::MarkerShape>{
                          {QStringLiteral("ランダム"), QScatterSeries::MarkerShapeCircle},
                          {QStringLiteral("連続"), QScatterSeries::MarkerShapeRectangle},
                          {QStringLiteral("復習"), QScatterSeries::MarkerShapeTriangle},
                          {QStringLiteral("練習"), QScatterSeries::MarkerShapeRotatedRectangle}}));
}

// What the chart shows is also a table a screen reader can read, every control has a name, the
// charts follow a dark palette, and the window comes back at the size the learner gave it.
TEST_F(ProgressWindow, ScoresAsATableNamesDarkPaletteAndSizeKept) {
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2024-04-01 10:00:00", DrillKind::Random, 50, 100)));
    ASSERT_TRUE(DrillHistory::Append(Drill(quiz, "2024-04-02 11:30:00", DrillKind::Review, 100, 20)));
    CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
    ASSERT_TRUE(window);
    QStringList rows;
    // The score table lists one row per drill, newest first, with the time to the minute, the mode
    // and the score.
    for (int row = 0; row < window->m_pScoreTable->rowCount(); ++row)
        rows << window->m_pScoreTable->item(row, 0)->text() + ' ' +
                    window->m_pScoreTable->item(row, 1)->text() + ' ' +
                    window->m_pScoreTable->item(row, 2)->text();
    EXPECT_EQ(rows, (QStringList{"2024-04-02 11:30 復習 100", "2024-04-01 10:00 ランダム 50"}))
        << "newest first";
    // NamelessControls lists every control in the window that has no accessible name; none may be
    // left.
    EXPECT_EQ(NamelessControls(window), QStringList{});
    QStringList charts;
    for (QChartView* view : window->findChildren<QChartView*>())
        charts << view->accessibleName();
    charts.sort();
    EXPECT_EQ(charts, (QStringList{"正解率ごとの問題数のグラフ", "点数の推移のグラフ"}));

    // A dark window colour switches both charts to the dark theme and redraws the marks; a light
    // colour switches them back.
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(dark);
    EXPECT_EQ(window->m_pScoreChart->theme(), QChart::ChartThemeDark);
    EXPECT_EQ(window->m_pBandChart->theme(), QChart::ChartThemeDark);
    EXPECT_EQ(MarksPerMode(*window)[QStringLiteral("復習")], 1) << "the marks are drawn again";
    window->setPalette(QPalette(QColor(0xf0, 0xf0, 0xf0)));
    EXPECT_EQ(window->m_pScoreChart->theme(), QChart::ChartThemeLight);

    // The window is gone only after the event loop has run, so the test waits for OpenWindow to
    // clear. Reopening then shows the size set before closing.
    window->resize(700, 500);
    window->close();
    ASSERT_TRUE(WaitFor([] { return CProgressDlg::OpenWindow() == nullptr; }));
    window = CProgressDlg::ShowProgress(nullptr);
    EXPECT_EQ(window->size(), QSize(700, 500));
}

TEST_F(ProgressWindow, QuizWithoutRecordOrHistoryShowsAllNeverAsked) {
    // With no record file, all four questions count as never asked, fall in the first band, and
    // the rate reads "-". Opening the window must not create the file.
    QFile::remove(record);
    CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
    EXPECT_EQ(TableNumbers(*window), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Bands(*window), (std::vector<int>{4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(window->m_pSummary->text(), QStringLiteral("出題済み 0/4問　正解率 -　ドリル 0回　合計 0秒"));
    EXPECT_FALSE(QFile::exists(record)) << "the window creates no record";
}

// The record holds its counts by position: one that holds another number of questions than the quiz
// (written for another version of it) shows no counts, and the window says why.
TEST_F(ProgressWindow, RecordOfAnotherNumberOfQuestionsShowsNoCountsAndSaysSo) {
    struct Case {
        const char* name;
        QByteArray record;
        QString summary, notice; // notice empty: hidden
    };
    const QString none = QStringLiteral("出題済み 0/4問　正解率 -　ドリル 0回　合計 0秒");
    // Each case calls ShowProgress again on the window already open, which rereads the record; the
    // notice must show for a mismatch and hide once the counts match again.
    const Case cases[] = {
        {"fewer questions", "'hkd3\r\n1/2\r\n0/0\r\n3/3\r\n", none,
         QStringLiteral(
             "正解率ファイルの問題数（3問）が問題ファイル（4問）と合わないため、正解率は表示しません")},
        {"more questions", "'hkd5\r\n1/2\r\n0/0\r\n3/3\r\n0/1\r\n5/5\r\n", none,
         QStringLiteral(
             "正解率ファイルの問題数（5問）が問題ファイル（4問）と合わないため、正解率は表示しません")},
        // Last, so that the line is seen to go again.
        {"as many questions",
         "'hkd4\r\n1/2\r\n0/0\r\n3/3\r\n0/1\r\n",
         QStringLiteral("出題済み 3/4問　正解率 66.7%　ドリル 0回　合計 0秒"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(record, c.record);
        CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->m_pSummary->text(), c.summary);
        // The notice is found by its object name, so a renamed label fails here.
        auto* notice = window->findChild<QLabel*>(QStringLiteral("recordNotice"));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->isVisible(), !c.notice.isEmpty());
        EXPECT_EQ(notice->text(), c.notice);
        if (!c.notice.isEmpty()) {
            // A mismatched record puts all four questions in the first band, with 0 in the asked
            // column.
            EXPECT_EQ(Bands(*window), (std::vector<int>{4, 0, 0, 0, 0, 0}));
            const QAbstractItemModel* model = window->m_pTable->model();
            for (int r = 0; r < model->rowCount(); ++r)
                EXPECT_EQ(model->index(r, QuestionTableModel::AskedColumn).data().toInt(), 0) << r;
        }
        EXPECT_EQ(ReadBytes(record), c.record) << "the window writes nothing";
    }
}

// The history cannot be written: the results dialog opens as always, without a message of its own.
TEST_F(ProgressWindow, HistoryThatCannotBeWrittenLeavesTheResultsDialogAlone) {
    // The variable is restored at the end, so later tests keep their own history location.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // "plain" is a file, so no folder can be made below it.
    WriteBytes(dir.filePath(QStringLiteral("plain")), "x");
    // The drill started from the counts on disk and brought them to those the document holds.
    ReadAnswerRecord(QFile::encodeName(record).toStdString(), quiz, 4, doc.m_pRecordBase,
                     RecordAccess::ReadOnly);
    struct Case {
        const char* name;
        QString dataHome;
        QByteArray database; // written first when not empty
    };
    for (const Case& c :
         {Case{"data folder below a plain file", dir.filePath(QStringLiteral("plain/data")), {}},
          Case{"damaged database", dir.filePath(QStringLiteral("damaged")),
               QByteArray("not a database ").repeated(100)}}) {
        SCOPED_TRACE(c.name);
        qputenv("XDG_DATA_HOME", c.dataHome.toUtf8());
        if (!c.database.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.dataHome + QStringLiteral("/KEPIRO")));
            WriteBytes(DrillHistory::DefaultPath(), c.database);
        }
        // A drill of two positions with the first right gives 1 of 2, which the results line shows
        // as 50点.
        doc.m_nMode = 0;
        doc.m_nDrillCount = 2;
        doc.m_pOrder = {0, 1};
        doc.m_pCorrect = {1, 0};
        doc.m_tStart = std::time(nullptr);
        MessageBoxRecorder boxes;
        CResultButtonsDlg dlg;
        QString line;
        // The results dialog is closed with code 2 as soon as it is modal, after the label with
        // object name "1050" is read.
        WhenModal([&](QWidget* modal) {
            line = modal->findChild<QLabel*>(QStringLiteral("1050"))->text();
            static_cast<QDialog*>(modal)->done(2);
        });
        EXPECT_EQ(dlg.DoModal(), 2);
        EXPECT_TRUE(line.endsWith(QStringLiteral(": 50点"))) << line.toStdString();
        // No message box may appear in either case.
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        // The record on disk now holds the document's counts, whether or not the history could be
        // written.
        EXPECT_EQ(ReadBytes(record), QByteArray("'hkd4\r\n9/9\r\n9/9\r\n9/9\r\n9/9\r\n"));
        if (!c.database.isEmpty()) {
            // A damaged database is moved aside once, under a name starting with
            // history.sqlite.damaged-, with its bytes unchanged, and a new database holds this one
            // drill.
            const QStringList aside = QDir(c.dataHome + QStringLiteral("/KEPIRO"))
                                          .entryList({QStringLiteral("history.sqlite.damaged-*")});
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(ReadBytes(c.dataHome + QStringLiteral("/KEPIRO/") + aside[0]), c.database);
            EXPECT_EQ(DrillHistory::ForQuiz(quiz).size(), 1u);
        }
    }
    qputenv("XDG_DATA_HOME", savedDataHome);
}

// Finds an item of the system menu by its exact text, including the mnemonic and the tab with the
// shortcut, and gives its position in that menu through pIndex.
QAction* SystemMenuItem(CMainFrame& frame, const QString& text, int* pIndex = nullptr) {
    for (QAction* top : frame.menuBar()->actions())
        if (top->text() == QStringLiteral("システム(&S)")) {
            const QList<QAction*> items = top->menu()->actions();
            for (int i = 0; i < items.size(); ++i)
                if (items[i]->text() == text) {
                    if (pIndex)
                        *pIndex = i;
                    return items[i];
                }
        }
    return nullptr;
}

class ProgressCommand : public ::testing::Test {
protected:
    // The profile is cleared so settings such as a kept window size from an earlier test do not
    // carry over; the shell-database flag is cleared before InitInstance runs.
    void SetUp() override {
        OpenProfile()->clear();
        app.m_bUpdateShellDatabases = false;
    }
    void TearDown() override {
        // Deletes any progress window left open so the next test starts without one.
        if (CProgressDlg* window = CProgressDlg::OpenWindow())
            delete window;
    }
    QTemporaryDir folder;
    CKEPIROApp app;
};

TEST_F(ProgressCommand, MenuItemAfterTheCalculatorEnabledOnlyWithAQuiz) {
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro")}));
    int calculator = -1, progress = -1;
    ASSERT_TRUE(SystemMenuItem(*app.m_pMainWnd, QStringLiteral("電卓"), &calculator));
    QAction* item = SystemMenuItem(*app.m_pMainWnd, QStringLiteral("成績(&R)...\tCtrl+R"), &progress);
    ASSERT_TRUE(item);
    // The progress item stands directly after the calculator.
    EXPECT_EQ(progress, calculator + 1);
    for (QAction* top : app.m_pMainWnd->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(item))
            emit top->menu()->aboutToShow();
    EXPECT_FALSE(item->isEnabled());

    app.m_pMainWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.m_pMainWnd));
    // With no quiz open, Ctrl+R opens no window.
    QTest::keyClick(app.m_pMainWnd, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(CProgressDlg::OpenWindow(), nullptr) << "no quiz, no progress window";
}

TEST_F(ProgressCommand, CtrlROpensTheWindowAndEveryResultsDialogAddsADrill) {
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    // Enter on the mode dialog starts the drill with its default settings.
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    MessageBoxRecorder boxes;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
    app.m_pMainWnd->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.m_pMainWnd));
    QTest::keyClick(app.m_pMainWnd, Qt::Key_R, Qt::ControlModifier);
    CProgressDlg* window = CProgressDlg::OpenWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("成績 - quiz.kwz"));
    // The drill has begun: the counts in memory already include it, the record on disk does not.
    EXPECT_EQ(window->m_pSummary->text(), QStringLiteral("出題済み 0/2問　正解率 -　ドリル 0回　合計 0秒"));

    // Two positions answered wrong: the results, then a review of both stopped after one, then its
    // results.
    QString summaryAtFirstResults;
    // This handler runs inside the results dialog's modal loop; it waits there until the window
    // shows one drill, then closes the dialog.
    WhenModal([&](QWidget* results) {
        // The window takes the drill from the results dialog's event loop.
        WaitFor([&] { return window->m_pSummary->text().contains(QStringLiteral("ドリル 1回")); });
        summaryAtFirstResults = window->m_pSummary->text();
        static_cast<QDialog*>(results)->done(1);
    });
    // A random drill runs to 50 positions on two questions; it is stopped after two.
    app.m_pView->OnDontKnow();
    app.m_pView->OnDontKnow();
    app.m_pView->OnStop();
    // The drill's time is the one its row holds: a second may have begun while it ran.
    const std::vector<DrillHistoryRow> first = DrillHistory::ForQuiz(quiz);
    ASSERT_EQ(first.size(), 1u);
    // The summary at the first results already counts both questions asked, a rate of 0.0%, and
    // the drill's own seconds.
    EXPECT_EQ(summaryAtFirstResults,
              QStringLiteral("出題済み 2/2問　正解率 0.0%　ドリル 1回　合計 %1秒").arg(first[0].seconds));
    // Closing the results with 1 starts a review of the two wrong answers.
    EXPECT_EQ(app.m_pView->m_bReview, 1);

    WhenModal([&](QWidget* results) { static_cast<QDialog*>(results)->done(1); });
    app.m_pView->OnDontKnow();
    app.m_pView->OnStop();
    const std::vector<DrillHistoryRow> drills = DrillHistory::ForQuiz(quiz);
    ASSERT_EQ(drills.size(), 2u);
    EXPECT_EQ(drills[0].kind, DrillKind::Random);
    EXPECT_EQ(drills[0].positions, 2);
    EXPECT_EQ(drills[0].correct, 0);
    EXPECT_EQ(drills[0].title, QStringLiteral("quiz.kwz"));
    EXPECT_EQ(drills[1].kind, DrillKind::Review);
    EXPECT_EQ(drills[1].positions, 1);
    // A results dialog closed before it was painted writes its drill as it closes; the window takes
    // it from the event loop after.
    EXPECT_TRUE(WaitFor([&] { return MarksPerMode(*window)[QStringLiteral("復習")] == 1; }));

    // Another quiz opened from the File menu takes the open window along.
    const QString other = WriteTwoQuestionQuiz(folder, QStringLiteral("other.kwz"));
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    // Opening another quiz shows its title, and its history holds none of the first quiz's
    // reviews.
    ASSERT_EQ(app.OpenDocumentFile(other), CKEPIRODoc::OpenOutcome::Read);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("成績 - other.kwz"));
    EXPECT_EQ(MarksPerMode(*window)[QStringLiteral("復習")], 0);
}

// Two quizzes with records of their own; each way of opening a quiz while the window is open
// switches it to the other quiz and its record.
TEST_F(ProgressCommand, EveryWayOfOpeningAnotherQuizShowsThatQuizsRecord) {
    const QString first = WriteTwoQuestionQuiz(folder, QStringLiteral("first.kwz"));
    const QString second = WriteTwoQuestionQuiz(folder, QStringLiteral("second.kwz"));
    WriteBytes(folder.filePath(QStringLiteral("first.hkd")), "'hkd2\r\n2/2\r\n1/1\r\n");
    WriteBytes(folder.filePath(QStringLiteral("second.hkd")), "'hkd2\r\n0/3\r\n0/0\r\n");
    const QString firstSummary = QStringLiteral("出題済み 2/2問　正解率 100.0%　ドリル 0回　合計 0秒");
    const QString secondSummary = QStringLiteral("出題済み 1/2問　正解率 0.0%　ドリル 0回　合計 0秒");

    MessageBoxRecorder boxes;
    // Enter on the mode dialog that follows loading the first quiz.
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), first}));
    // Opened with the main window as parent and reading first.hkd: both questions asked, 3 right
    // of 3.
    CProgressDlg* window = CProgressDlg::ShowProgress(app.m_pMainWnd);
    ASSERT_EQ(window->m_pSummary->text(), firstSummary);

    // Answers the file dialog with `path`, then the setup dialog with Enter.
    auto chooseInFileDialog = [](const QString& path) {
        // The setup handler is registered from inside the file dialog's handler, so it waits for
        // the mode dialog that opens after the file is accepted.
        WhenModal([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            WhenModal([](QWidget* setup) {
                EXPECT_NE(dynamic_cast<CModeSelectDlg*>(setup), nullptr);
                QTest::keyClick(setup, Qt::Key_Return);
            });
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    auto acceptSetup = [] { WhenModal([](QWidget* setup) { QTest::keyClick(setup, Qt::Key_Return); }); };
    struct Way {
        const char* name;
        std::function<void()> open;
        QString title, summary;
    };
    const Way ways[] = {
        {"the File menu's Open",
         [&] {
             chooseInFileDialog(second);
             app.OnFileOpen();
         },
         QStringLiteral("成績 - second.kwz"), secondSummary},
        {"the recent list",
         [&] {
             // After the File menu opened second.kwz, the list holds second first, so entry 1 is
             // first.kwz.
             ASSERT_EQ(app.m_recentFiles.Files().value(1), first);
             acceptSetup();
             app.OnOpenRecentFile(1);
         },
         QStringLiteral("成績 - first.kwz"), firstSummary},
        {"a drop",
         [&] {
             acceptSetup();
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(second)});
             const QPoint at = app.m_pView->rect().center();
             // The drag-enter goes first, since a drop is accepted only after it. The load happens
             // later, so the test waits for the document's title.
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(app.m_pMainWnd, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(app.m_pMainWnd, &drop);
             ASSERT_TRUE(
                 WaitFor([&] { return app.m_pDocument->GetTitle() == QStringLiteral("second.kwz"); }));
         },
         QStringLiteral("成績 - second.kwz"), secondSummary},
        {"問題を開く after a drill",
         [&] {
             WhenModal([&](QWidget* results) {
                 chooseInFileDialog(first);
                 // Button "2" on the results dialog opens the file dialog, answered with
                 // first.kwz.
                 results->findChild<QPushButton*>(QStringLiteral("2"))->click();
             });
             app.m_pView->OnStop();
         },
         QStringLiteral("成績 - first.kwz"), firstSummary},
    };
    // The ways alternate between the two quizzes, so each one switches the window to the other
    // quiz and its record.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        EXPECT_EQ(window->windowTitle().toStdString(), way.title.toStdString());
        EXPECT_EQ(window->m_pSummary->text().toStdString(), way.summary.toStdString());
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

// A drill after Ctrl+N runs on the same questions under the name 無題; a drill stopped before its
// first answer has no score.
TEST_F(ProgressCommand, DrillsAfterANewDocumentBelongToTheirQuizAndEmptyDrillsAreNotPlotted) {
    const QString quiz = WriteTwoQuestionQuiz(folder, QStringLiteral("quiz.kwz"));
    MessageBoxRecorder boxes;
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
    CProgressDlg* window = CProgressDlg::ShowProgress(app.m_pMainWnd);
    auto closeResults = [] { WhenModal([](QWidget* results) { static_cast<QDialog*>(results)->done(1); }); };

    // Ctrl+N keeps the same questions under the name 無題, and the drill that follows still belongs
    // to quiz.kwz.
    app.OnFileNew();
    ASSERT_EQ(app.m_pMainWnd->windowTitle(), QStringLiteral("無題 - KEPIRO"));
    closeResults();
    app.m_pView->OnDontKnow();
    app.m_pView->OnDontKnow();
    app.m_pView->OnStop();
    // The review of the two wrong answers, stopped at once.
    ASSERT_EQ(app.m_pView->m_bReview, 1);
    closeResults();
    // The review is stopped before its first answer, so its row has no positions.
    app.m_pView->OnStop();

    const std::vector<DrillHistoryRow> drills = DrillHistory::ForQuiz(quiz);
    // Both rows are stored, but only the first drill counts in the summary and on the chart.
    ASSERT_EQ(drills.size(), 2u) << "both rows are kept";
    EXPECT_EQ(drills[0].positions, 2);
    EXPECT_EQ(drills[0].title, QStringLiteral("quiz.kwz"));
    EXPECT_EQ(drills[1].kind, DrillKind::Review);
    EXPECT_EQ(drills[1].positions, 0);
    // No drill is stored under an empty path.
    EXPECT_TRUE(DrillHistory::ForQuiz(QString()).empty());

    EXPECT_TRUE(window->m_pSummary->text().contains(QStringLiteral("ドリル 1回")))
        << window->m_pSummary->text().toStdString();
    EXPECT_EQ(MarksPerMode(*window), (std::map<QString, int>{{QStringLiteral("ランダム"), 1},
                                                             {QStringLiteral("連続"), 0},
                                                             {QStringLiteral("復習"), 0},
                                                             {QStringLiteral("練習"), 0}}));

    // Closing the window leaves the history folder as SQLite keeps it between programs.
    window->close();
    ASSERT_TRUE(WaitFor([] { return CProgressDlg::OpenWindow() == nullptr; }));
    const QString database = DrillHistory::DefaultPath();
    // After closing, the folder holds only the database file.
    EXPECT_EQ(QDir(QFileInfo(database).absolutePath()).entryList(QDir::Files),
              QStringList{QFileInfo(database).fileName()});
    EXPECT_TRUE(boxes.texts.filter(QStringLiteral("無題")).isEmpty());
}

// A quiz of `count` one-answer questions "問1", "問2", ... with the choices "正" and "誤".
QString WriteNumberedQuiz(const QTemporaryDir& folder, const QString& name, int count) {
    // The same layout as the single-line questions in the other quiz files: one line of text,
    // choices 正 and 誤, CP932, CRLF.
    std::string bytes = std::to_string(count) + "\r\n";
    for (int i = 1; i <= count; ++i)
        bytes += "v1.1:1:2:0:1\r\n" + ToCp932(QStringLiteral("問%1").arg(i)) + "\r\n" +
                 ToCp932(QStringLiteral("正")) + "\r\n\r\n" + ToCp932(QStringLiteral("誤")) + "\r\n\r\n";
    QFile file(folder.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

// Answers the question on screen: right, wrong, or "わかりません".
void Answer(CKEPIROView& view, AnswerResult result) {
    const CKEPIRODoc& doc = *view.GetDocument();
    if (result == AnswerResult::Unknown) {
        view.OnDontKnow();
        return;
    }
    // The low four bits at the current position give the index of the right choice, 0 or 1 in
    // these two-choice quizzes; a wrong answer takes the other one.
    const int correctAt = doc.m_pAnswerPos[view.m_nCurrent] & 15;
    const int chosen = result == AnswerResult::Right ? correctAt : 1 - correctAt;
    chosen == 0 ? view.OnChoice1() : view.OnChoice2();
    view.OnAnswer();
}

// The recent marks of each question in the window's table, by question number.
std::map<int, QString> RecentMarksShown(const CProgressDlg& window) {
    // The recent-marks column of each row, keyed by question number so row order does not matter.
    std::map<int, QString> marks;
    const QAbstractItemModel* model = window.m_pTable->model();
    for (int r = 0; r < model->rowCount(); ++r)
        marks[model->index(r, QuestionTableModel::NumberColumn).data().toInt()] =
            model->index(r, QuestionTableModel::RecentColumn).data().toString();
    return marks;
}

// Rows chosen in the table with the mouse, a practice of them in the main window instead of the
// running review, its results grid, its review; then the weakest question alone.
TEST_F(ProgressCommand, PracticeOfChosenRowsRunsInTheMainWindowAndTheRecordAndTheHistoryAgree) {
    const QString quiz = WriteNumberedQuiz(folder, QStringLiteral("five.kwz"), 5);
    {
        MessageBoxRecorder boxes;
        WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
        ASSERT_TRUE(app.InitInstance({QStringLiteral("kepiro"), quiz}));
    }
    CKEPIROView& view = *app.m_pView;
    CKEPIRODoc& doc = *app.m_pDocument;
    ASSERT_EQ(doc.m_nMode, 0);

    // A random drill: right, don't know, wrong, stopped; then a review of the two, left running.
    const std::vector<int> firstOrder(doc.m_pOrder.begin(), doc.m_pOrder.begin() + 3);
    Answer(view, AnswerResult::Right);
    Answer(view, AnswerResult::Unknown);
    Answer(view, AnswerResult::Wrong);
    WhenModal([](QWidget* results) { static_cast<QDialog*>(results)->done(1); });
    view.OnStop();
    ASSERT_EQ(view.m_bReview, 1);
    ASSERT_TRUE(view.DrillRunning());

    CProgressDlg* window = CProgressDlg::ShowProgress(app.m_pMainWnd);
    std::map<int, QString> expectedMarks = {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}};
    // ○ for right, － for "don't know", × for wrong, each added to its question's marks.
    expectedMarks[firstOrder[0] + 1] += u'○';
    expectedMarks[firstOrder[1] + 1] += u'－';
    expectedMarks[firstOrder[2] + 1] += u'×';
    EXPECT_EQ(RecentMarksShown(*window), expectedMarks);
    // Only questions answered today show today's date in the last-answered column; the rest show
    // nothing.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (int r = 0; r < 5; ++r) {
        const QAbstractItemModel* model = window->m_pTable->model();
        const int number = model->index(r, QuestionTableModel::NumberColumn).data().toInt();
        EXPECT_EQ(model->index(r, QuestionTableModel::LastAnsweredColumn).data().toString(),
                  expectedMarks[number].isEmpty() ? QString() : today)
            << number;
    }

    // Click the first row, Shift+click the second, Ctrl+click the fourth, in table order.
    window->m_pTable->sortByColumn(QuestionTableModel::NumberColumn, Qt::AscendingOrder);
    QWidget* cells = window->m_pTable->viewport();
    auto rowAt = [&](int row) {
        return window->m_pTable->visualRect(window->m_pModel->index(row, QuestionTableModel::NumberColumn))
            .center();
    };
    EXPECT_FALSE(window->m_pPracticeSelected->isEnabled());
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, rowAt(0));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, rowAt(1));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, rowAt(3));
    EXPECT_TRUE(window->m_pPracticeSelected->isEnabled());
    QFile recordFile(folder.filePath(QStringLiteral("five.hkd")));
    ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
    const QByteArray recordBefore = recordFile.readAll();
    recordFile.close();

    QString question;
    // A review is running, so the window asks before stopping it; Yes is clicked.
    WhenModal([&](QWidget* box) {
        question = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    window->m_pPracticeSelected->click();
    EXPECT_EQ(question, QStringLiteral("実行中のドリルを中止して、選んだ問題を練習しますか？"));
    ASSERT_EQ(view.m_bPractice, 1);
    EXPECT_EQ(view.m_bReview, 0);
    // The practice holds just the three chosen questions, starting at the first position.
    ASSERT_EQ(doc.m_nDrillCount, 3);
    EXPECT_EQ(view.m_nCurrent, 0);
    std::vector<int> practised(doc.m_pOrder.begin(), doc.m_pOrder.begin() + 3);
    EXPECT_EQ(std::set<int>(practised.begin(), practised.end()), (std::set<int>{0, 1, 3}));
    EXPECT_EQ(view.m_pQuestionText->text().left(4), QStringLiteral("第1問\n"));

    // Right, wrong, don't know: the grid of three, then a review of the two answered right.
    QStringList captions;
    WhenModal([&](QWidget* results) {
        EXPECT_NE(dynamic_cast<CResultButtonsDlg*>(results), nullptr);
        // One button per position, with ids from 1021. The captions show right, wrong, and "don't
        // know" counted as ×.
        for (int id = 1021; id < 1071; ++id)
            if (auto* button = results->findChild<QPushButton*>(QString::number(id)))
                captions << button->text();
        static_cast<QDialog*>(results)->done(1);
    });
    Answer(view, AnswerResult::Right);
    Answer(view, AnswerResult::Wrong);
    Answer(view, AnswerResult::Unknown);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral(" 1:○"), QStringLiteral(" 2:×"), QStringLiteral(" 3:×")}));
    ASSERT_EQ(view.m_bReview, 1);
    ASSERT_EQ(doc.m_nDrillCount, 2);
    // The review holds the wrong and the "don't know" positions, in that order.
    EXPECT_EQ(doc.m_pOrder[0], practised[1]);
    EXPECT_EQ(doc.m_pOrder[1], practised[2]);
    WhenModal([&](QWidget* results) { static_cast<QDialog*>(results)->done(1); });
    Answer(view, AnswerResult::Right);
    // Two right answers finish the review; its closing summary needs no dialog handler.
    Answer(view, AnswerResult::Right);

    // The history holds the practice and its review with their answers; the record on disk grew by
    // exactly them, from the counts it held before the abandoned review.
    const std::vector<DrillHistoryRow> drills = DrillHistory::ForQuiz(quiz);
    ASSERT_EQ(drills.size(), 3u);
    EXPECT_EQ(drills[1].kind, DrillKind::Practice);
    EXPECT_EQ(drills[1].positions, 3);
    EXPECT_EQ(drills[1].correct, 1);
    EXPECT_EQ(drills[2].kind, DrillKind::Review);
    EXPECT_EQ(drills[2].positions, 2);
    const std::vector<AnswerHistoryRow> answers = DrillHistory::AnswersForQuiz(quiz);
    // The first random drill contributed 3 answers, the practice 3 and its review 2. The abandoned
    // review contributed none.
    ASSERT_EQ(answers.size(), 3u + 3u + 2u);
    const AnswerResult results[] = {AnswerResult::Right, AnswerResult::Wrong, AnswerResult::Unknown,
                                    AnswerResult::Right, AnswerResult::Right};
    const int questions[] = {practised[0], practised[1], practised[2], practised[1], practised[2]};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(answers[3 + i].result, results[i]) << i;
        EXPECT_EQ(answers[3 + i].question, questions[i] + 1) << i;
    }
    std::vector<AnswerStat> onDisk;
    ReadAnswerRecord(QFile::encodeName(folder.filePath(QStringLiteral("five.hkd"))).toStdString(),
                     folder.filePath(QStringLiteral("five.kwz")), 5, onDisk, RecordAccess::ReadOnly);
    std::vector<AnswerStat> expected;
    {
        // The record before the practice, plus the answers the history holds since.
        QTemporaryDir scratch;
        QFile copy(scratch.filePath(QStringLiteral("before.hkd")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(recordBefore);
        copy.close();
        ReadAnswerRecord(QFile::encodeName(copy.fileName()).toStdString(),
                         scratch.filePath(QStringLiteral("before.kwz")), 5, expected, RecordAccess::ReadOnly);
    }
    // Each answer since the random drill adds one to its question's asked count, and one to the
    // correct count when right. The disk must match that exactly.
    for (std::size_t i = 3; i < answers.size(); ++i) {
        ++expected[static_cast<std::size_t>(answers[i].question - 1)].m_nAsked;
        expected[static_cast<std::size_t>(answers[i].question - 1)].m_nCorrect +=
            answers[i].result == AnswerResult::Right;
    }
    for (int q = 0; q < 5; ++q) {
        EXPECT_EQ(onDisk[q].m_nAsked, expected[q].m_nAsked) << q;
        EXPECT_EQ(onDisk[q].m_nCorrect, expected[q].m_nCorrect) << q;
    }

    // The window followed: the last results of the practised questions end in their new marks.
    ASSERT_TRUE(
        WaitFor([&] { return RecentMarksShown(*window)[practised[2] + 1].endsWith(QStringLiteral("－○")); }));
    EXPECT_TRUE(RecentMarksShown(*window)[practised[0] + 1].endsWith(u'○'));
    EXPECT_TRUE(RecentMarksShown(*window)[practised[1] + 1].endsWith(QStringLiteral("×○")));
    EXPECT_TRUE(window->m_pSummary->text().contains(QStringLiteral("ドリル 3回")))
        << window->m_pSummary->text().toStdString();

    // No drill runs now (the review ended in the closing summary): the weakest question alone
    // starts at once, without a question.
    ASSERT_FALSE(view.DrillRunning());
    // One weakest question by the model's rows. No drill is running, so the practice starts
    // without asking.
    window->m_pWeakCount->setValue(1);
    const std::vector<int> weakest = WeakestQuestions(window->m_pModel->Rows(), 1);
    ASSERT_EQ(weakest.size(), 1u);
    window->m_pPracticeWeak->click();
    EXPECT_EQ(view.m_bPractice, 1);
    ASSERT_EQ(doc.m_nDrillCount, 1);
    EXPECT_EQ(doc.m_pOrder[0], weakest[0]);
    EXPECT_TRUE(view.DrillRunning());
}

} // namespace
