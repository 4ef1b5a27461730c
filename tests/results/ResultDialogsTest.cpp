/*
 * Tests the results screens that follow a drill: the score arithmetic and the time-and-score line,
 * the button-grid dialog (mode 0), the picker dialog (other modes) and the answer-and-explanation
 * dialog they open. The FinishedDrill fixture fills the CKEPIRODoc member `doc` with a synthetic
 * drill and points its record file into a temporary folder. Each dialog test then runs a real
 * modal dialog through RunModal, which waits until the dialog is the active modal window and runs
 * the checks from inside its exec loop. Controls are found by an object name equal to their
 * numeric template identifier. The checks cover layout, captions, return codes, when the record
 * and history get written, spoken names and the fanfare message.
 */
#include "drill/CKEPIROView.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/CAnswerExplainDlg.h"
#include "results/CResultButtonsDlg.h"
#include "results/CResultPickDlg.h"
#include "results/DrillHistory.h"
#include "results/DrillResult.h"
#include "support/Accessibility.h"
#include "support/ModalHelper.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The question fields of the document are std::string, so test text goes through ToCp932 before it
// is stored.
std::string Sjis(const QString& text) {
    return ToCp932(text);
}

// 29 of 50 and 58 of 100 must both give 57, although exact arithmetic gives 58. The other rows pin
// plain truncation (1 of 3 is 33), and an empty drill (0 of 0) gives 0 rather than failing.
TEST(DrillResult, ScoreTruncatesTowardZero) {
    struct Row {
        int correct, count, score;
    };
    for (Row r : {Row{29, 50, 57},
                  {58, 100, 57},
                  {119, 120, 99},
                  {49, 50, 98},
                  {50, 50, 100},
                  {1, 3, 33},
                  {0, 7, 0},
                  {0, 0, 0}})
        EXPECT_EQ(ScorePercent(r.correct, r.count), r.score) << r.correct << " of " << r.count;
}

// The score is padded to three characters and the seconds are not padded. An example is "3秒:100点"
// against "0秒:  0点", and a six-digit time is kept whole.
TEST(DrillResult, TimeScoreLineRightAlignsTheScore) {
    EXPECT_EQ(TimeScoreText(42, 57), QStringLiteral("42秒: 57点"));
    EXPECT_EQ(TimeScoreText(3, 100), QStringLiteral("3秒:100点"));
    EXPECT_EQ(TimeScoreText(0, 0), QStringLiteral("0秒:  0点"));
    EXPECT_EQ(TimeScoreText(123456, 5), QStringLiteral("123456秒:  5点"));
}

// A finished drill of `count` positions over a quiz of `count` questions, asked in reverse
// order, with the positions in `wrong` answered wrongly.
class FinishedDrill : public ::testing::Test {
protected:
    // Holds the record file; it is removed with the fixture.
    QTemporaryDir dir;
    CKEPIRODoc doc;

    // Drill position i asks question count-1-i. For example, with count 5, position 1 asks
    // question index 3, so its text is "問題4". Every position starts correct, and the listed
    // positions are then cleared. Each question's stats are set from its index, so a record
    // written out of question order would not match ExpectedRecord.
    void SetUpDrill(int count, std::initializer_list<int> wrong = {}, int mode = 0) {
        doc.m_nCount = count;
        doc.m_nMode = mode;
        doc.m_nDrillCount = count;
        doc.m_pQuestions.assign(count, QuizQuestion{});
        doc.m_pStats.assign(count, AnswerStat{});
        doc.m_pOrder.assign(count, 0);
        doc.m_pCorrect.assign(count, 1);
        for (int i = 0; i < count; ++i) {
            QuizQuestion& q = doc.m_pQuestions[i];
            q.m_strText = Sjis(QStringLiteral("問題%1の本文\n").arg(i + 1));
            q.m_strChoice[0] = Sjis(QStringLiteral("答え%1").arg(i + 1));
            q.m_strChoice[1] = Sjis(QStringLiteral("別解%1").arg(i + 1));
            q.m_strExplanation = Sjis(QStringLiteral("解説%1の一行目\n二行目").arg(i + 1));
            q.m_nNumber = i;
            q.m_nAnswers = 1;
            doc.m_pStats[i] = {i % 3, i % 5 + 1, i};
            doc.m_pOrder[i] = count - 1 - i;
        }
        for (int k : wrong)
            doc.m_pCorrect[k] = 0;
        // The record path is stored as a byte string in the file system's encoding.
        doc.m_strRecordFile = QFile::encodeName(RecordPath()).toStdString();
        doc.m_tStart = std::time(nullptr);
    }
    QString RecordPath() const { return dir.filePath(QStringLiteral("drill.hkd")); }
    // The record is a header "'hkd" followed by the question count, then one "correct/asked" line
    // per question in question order. Every line ends with CRLF.
    QByteArray ExpectedRecord() const {
        QByteArray bytes = "'hkd" + QByteArray::number(doc.m_nCount) + "\r\n";
        for (const AnswerStat& s : doc.m_pStats)
            bytes += QByteArray::number(s.m_nCorrect) + "/" + QByteArray::number(s.m_nAsked) + "\r\n";
        return bytes;
    }
    QByteArray Record() const {
        QFile file(RecordPath());
        // An unreadable or absent file yields "(missing)", which never equals an expected record
        // and prints readably in failure messages.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
};

// A control by its template identifier; a dialog that had to fit the screen holds it further down.
template <typename T> T* Control(QWidget* dialog, int id) {
    // findChild also filters by type, so a button and a label may share an identifier and each is
    // still found by asking for its own class.
    return dialog->findChild<T*>(QString::number(id));
}

void Click(QWidget* dialog, int id) {
    QPushButton* button = Control<QPushButton>(dialog, id);
    // A failed ASSERT here returns only from Click; the calling test goes on.
    ASSERT_TRUE(button) << id;
    button->click();
}

// Runs `dlg` and, once it is the active modal window (message boxes it opens first are left to
// a MessageBoxRecorder), runs `inspect` on it; returns the dialog's result.
int RunModal(QDialog& dlg, std::function<void(QWidget*)> inspect) {
    // Polls every 5 ms from inside the dialog's own event loop. `inspect` must end the dialog, or
    // exec() never returns.
    QTimer poll;
    QDeadlineTimer deadline(5000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Checking visibility as well as the active modal widget keeps `inspect` from running
        // before the dialog is actually shown.
        if (QApplication::activeModalWidget() == &dlg && dlg.isVisible()) {
            // The timer stops before `inspect` runs, so `inspect` runs once, even if it opens
            // nested modal windows.
            poll.stop();
            inspect(&dlg);
        } else if (deadline.hasExpired()) {
            poll.stop();
            ADD_FAILURE() << "the dialog did not show";
            // After five seconds without the dialog showing, the test fails and exec() is made to
            // return -1 instead of hanging.
            dlg.done(-1);
        }
    });
    poll.start(5);
    return dlg.exec();
}

// Runs `act` in the results dialog of a drill's mode: the buttons (mode 0) or the picker. Returns
// the dialog's code.
int RunResultDialog(int mode, const std::function<void(QWidget*)>& act) {
    // The dialog lives only within its branch, so it is destroyed before this function returns its
    // code.
    if (mode == 0) {
        CResultButtonsDlg dlg;
        return RunModal(dlg, act);
    }
    CResultPickDlg dlg;
    return RunModal(dlg, act);
}

using ResultButtons = FinishedDrill;

TEST_F(ResultButtons, LaysOutOneButtonPerPositionWithItsMark) {
    struct Row {
        int count;
        std::vector<int> wrong;
    };
    // The counts are one partial row, a row and one button, and the full five rows of ten. The
    // wrong positions include the first and last where possible.
    for (const Row& row : {Row{3, {1}}, Row{11, {0, 10}}, Row{50, {29, 49}}}) {
        SCOPED_TRACE(row.count);
        SetUpDrill(row.count);
        for (int k : row.wrong)
            doc.m_pCorrect[k] = 0;
        CResultButtonsDlg dlg;
        RunModal(dlg, [&](QWidget* d) {
            int questionButtons = 0;
            // Probes all 50 identifiers 1021 to 1070 so that buttons beyond the drill's count are
            // shown to be absent.
            for (int k = 0; k < 50; ++k) {
                QPushButton* b = Control<QPushButton>(d, 1021 + k);
                if (k >= row.count) {
                    EXPECT_EQ(b, nullptr) << k;
                    continue;
                }
                ASSERT_NE(b, nullptr) << k;
                ++questionButtons;
                // Buttons are 45 by 45 on a 50-pixel pitch, ten to a row, from (5,5). For example,
                // position 29 sits at (455,105).
                EXPECT_EQ(b->geometry(), QRect(5 + 50 * (k % 10), 5 + 50 * (k / 10), 45, 45)) << k;
                EXPECT_TRUE(d->rect().contains(b->geometry())) << k;
                EXPECT_TRUE(b->isVisible()) << k;
                bool wrong = std::find(row.wrong.begin(), row.wrong.end(), k) != row.wrong.end();
                // "%2d:" pads one-digit numbers with a blank; a wrong answer is marked × and a
                // right one ○.
                EXPECT_EQ(b->text(), QString::asprintf("%2d:", k + 1) + (wrong ? "×" : "○")) << k;
            }
            EXPECT_EQ(questionButtons, row.count);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("見たい問題のボタンを押してください"));
            int score = ScorePercent(row.count - static_cast<int>(row.wrong.size()), row.count);
            EXPECT_TRUE(Control<QLabel>(d, 1050)->text().endsWith(QString::asprintf("秒:%3d点", score)));
            // Button 3 ends the dialog so that RunModal returns.
            Click(d, 3);
        });
    }
    // The fixed rectangles of the first and last rows.
    EXPECT_EQ(CResultButtonsDlg::QuestionButtonRect(2), QRect(QPoint(105, 5), QPoint(149, 49)));
    EXPECT_EQ(CResultButtonsDlg::QuestionButtonRect(10), QRect(QPoint(5, 55), QPoint(49, 99)));
    EXPECT_EQ(CResultButtonsDlg::QuestionButtonRect(49), QRect(QPoint(455, 205), QPoint(499, 249)));
}

TEST_F(ResultButtons, ThreeButtonsCaptionedWithALeadingBlank) {
    SetUpDrill(3, {1});
    CResultButtonsDlg dlg;
    RunModal(dlg, [&](QWidget* d) {
        EXPECT_EQ(Control<QPushButton>(d, 1021)->text(), QStringLiteral(" 1:○"));
        EXPECT_EQ(Control<QPushButton>(d, 1022)->text(), QStringLiteral(" 2:×"));
        EXPECT_EQ(Control<QPushButton>(d, 1023)->text(), QStringLiteral(" 3:○"));
        // 2 of 3 correct truncates 66.67 to 66.
        EXPECT_TRUE(Control<QLabel>(d, 1050)->text().endsWith(QStringLiteral("秒: 66点")));
        Click(d, 3);
    });
}

TEST_F(FinishedDrill, EndingButtonsAndEscapeGiveTheirCodes) {
    struct Row {
        const char* how;
        int id; // 0: the Escape key
        int code;
    };
    // Escape returns 2, the same code as 問題を開く, while 終了 returns 16.
    const Row rows[] = {{"復習", 1, 1}, {"問題を開く", 2, 2}, {"終了", 3, 16}, {"Escape", 0, 2}};
    for (int mode : {0, 1}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.how) + (mode ? " picker" : " buttons"));
            // Setup is repeated for each row so every dialog starts from the same document.
            SetUpDrill(4, {2}, mode);
            auto end = [&](QWidget* d) {
                if (row.id)
                    Click(d, row.id);
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            };
            EXPECT_EQ(RunResultDialog(mode, end), row.code);
        }
    }
}

TEST_F(FinishedDrill, WritesTheRecordOncePerOpening) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        SetUpDrill(4, {1}, mode);
        // Removing any earlier record means only this opening can make the file appear.
        QFile::remove(RecordPath());
        auto check = [&](QWidget* d) {
            // The record is written once the dialog has been painted.
            EXPECT_TRUE(WaitFor([&] { return Record() == ExpectedRecord(); })) << Record().constData();
            // Looking at a question afterwards writes nothing more.
            QFile::remove(RecordPath());
            // WhenModal closes the explanation through its button 1 as soon as it appears over
            // `d`; it must be armed before the click that opens it.
            WhenModal([](QWidget* explain) { Click(explain, 1); }, d);
            // The first question button in mode 0, or the picker's show button, opens the
            // explanation.
            Click(d, mode == 0 ? 1021 : 1040);
            EXPECT_FALSE(QFile::exists(RecordPath()));
            Click(d, 3);
        };
        RunResultDialog(mode, check);
    }
}

// Notes whether a widget was painted, and what `written` said at its first paint.
class PaintWatch : public QObject {
public:
    // The widget must outlive this watcher, since the filter stays installed on it.
    PaintWatch(QWidget* widget, std::function<bool()> written) : m_written(std::move(written)) {
        widget->installEventFilter(this);
    }
    bool painted = false;
    bool writtenAtFirstPaint = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // Samples `written` at the first paint only, so later writes do not change the result.
            writtenAtFirstPaint = m_written();
        }
        // The event is passed on, so the widget still paints normally.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_written;
};

// The results show before the drill's end is written: the record (synced to disk) and the drill
// history follow once the dialog has been painted, while it is open; a dialog closed before it
// was ever painted writes both as it closes.
TEST_F(FinishedDrill, WritesTheRecordAndTheHistoryOnceTheDialogIsPainted) {
    for (int mode : {0, 1}) {
        for (bool onScreen : {true, false}) {
            SCOPED_TRACE(std::string(mode ? "picker" : "buttons") +
                         (onScreen ? ", painted" : ", never painted"));
            SetUpDrill(4, {1}, mode);
            // A distinct quiz path for each case keeps the history entries of earlier iterations
            // out of the single-entry check.
            const QString quiz = dir.filePath(QStringLiteral("drill-%1-%2.kwz").arg(mode).arg(onScreen));
            doc.SetPathName(quiz);
            QFile::remove(RecordPath());
            // This is true if either the record or any history entry exists, and is used to prove
            // nothing was written before the first paint.
            auto written = [&] {
                return QFile::exists(RecordPath()) || !DrillHistory::ForQuiz(quiz).empty();
            };
            auto bothWritten = [&] {
                return Record() == ExpectedRecord() && DrillHistory::ForQuiz(quiz).size() == 1;
            };
            std::unique_ptr<QDialog> dlg;
            if (mode == 0)
                dlg = std::make_unique<CResultButtonsDlg>();
            else
                dlg = std::make_unique<CResultPickDlg>();
            PaintWatch watch(dlg.get(), written);
            int code;
            if (onScreen) {
                code = RunModal(*dlg, [&](QWidget* d) {
                    EXPECT_TRUE(WaitFor([&] { return watch.painted; }));
                    EXPECT_TRUE(WaitFor(bothWritten)) << "written while the dialog is open";
                    Click(d, 3);
                });
                // Nothing was written when the first paint happened, so the writing follows the
                // paint.
                EXPECT_FALSE(watch.writtenAtFirstPaint);
            } else {
                // The dialog is never shown on screen, and done(16) runs from the first pass of
                // exec's loop, before any paint. Both writes must then happen on closing.
                dlg->setAttribute(Qt::WA_DontShowOnScreen);
                QTimer::singleShot(0, dlg.get(), [&] { dlg->done(16); });
                code = dlg->exec();
                EXPECT_FALSE(watch.painted);
            }
            EXPECT_EQ(code, 16);
            EXPECT_TRUE(bothWritten()) << Record().constData();
        }
    }
}

TEST_F(FinishedDrill, UnwritableRecordIsReportedAndTheDialogStillOpens) {
    SetUpDrill(2);
    // The folder "missing" does not exist, so writing the record fails.
    doc.m_strRecordFile = QFile::encodeName(dir.filePath(QStringLiteral("missing/drill.hkd"))).toStdString();
    MessageBoxRecorder messages;
    CResultButtonsDlg dlg;
    int code = RunModal(dlg, [&](QWidget* d) {
        // Even with the write failing, the results show 2 of 2 correct as 100 points.
        EXPECT_TRUE(Control<QLabel>(d, 1050)->text().endsWith(QStringLiteral("秒:100点")));
        Click(d, 2);
    });
    EXPECT_EQ(code, 2);
    // The message carries the system's error text in full-width brackets.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral(
                                  "正解率ファイルに保存できませんでした（No such file or directory）")});
}

TEST_F(FinishedDrill, DrillStoppedBeforeItsFirstAnswerScoresZero) {
    SetUpDrill(10);
    // No position was answered, although the quiz has ten questions.
    doc.m_nDrillCount = 0;
    {
        CResultButtonsDlg dlg;
        RunModal(dlg, [&](QWidget* d) {
            EXPECT_EQ(Control<QPushButton>(d, 1021), nullptr);
            EXPECT_TRUE(Control<QLabel>(d, 1050)->text().endsWith(QStringLiteral("秒:  0点")));
            Click(d, 1);
        });
    }
    {
        CResultPickDlg dlg;
        RunModal(dlg, [&](QWidget* d) {
            // With no positions, the picker shows no mark and its show button is disabled.
            EXPECT_EQ(Control<QLabel>(d, 1041)->text(), QString());
            EXPECT_FALSE(Control<QPushButton>(d, 1040)->isEnabled());
            EXPECT_TRUE(Control<QLabel>(d, 1049)->text().endsWith(QStringLiteral("秒:  0点")));
            Click(d, 1);
        });
    }
    // The record still holds all ten questions' stats, unchanged.
    EXPECT_EQ(Record(), ExpectedRecord());
}

TEST_F(FinishedDrill, ElapsedSecondsCountFromTheDrillStart) {
    SetUpDrill(50, {7});
    // The end time passed below is 42 seconds after this start, and 49 of 50 correct gives 98.
    doc.m_tStart = 1000;
    int score = -1;
    EXPECT_EQ(DrillTimeScore(doc, 1042, &score), QStringLiteral("42秒: 98点"));
    EXPECT_EQ(score, 98);
}

TEST_F(FinishedDrill, QuestionButtonOpensThatPositionsQuestion) {
    // Position 29's button gets identifier 1021+29 = 1050. Since it asks question 31-1-29 = 1, the
    // explanation shows "問題2".
    SetUpDrill(31, {29});
    CResultButtonsDlg dlg;
    RunModal(dlg, [&](QWidget* d) {
        QString timeLine = Control<QLabel>(d, 1050)->text();
        // Position 29 has command identifier 1050, like the time line; it opens question 2.
        WhenModal(
            [](QWidget* explain) {
                EXPECT_EQ(Control<QLabel>(explain, 1005)->text(), QStringLiteral("問題2の本文\n"));
                Click(explain, 1);
            },
            d);
        // Click searches for a QPushButton, so it picks the button 1050 and not the label that
        // shares the identifier.
        Click(d, 1050);
        // Opening and closing the explanation leaves the time line and the title as they were.
        EXPECT_EQ(Control<QLabel>(d, 1050)->text(), timeLine);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("見たい問題のボタンを押してください"));
        Click(d, 3);
    });
}

TEST_F(FinishedDrill, FanfareOnlyAfterAPerfectDrillWithTheSoundOn) {
    // The program folder holds no sounds, so every attempt to play one shows a message.
    QTemporaryDir noSounds;
    // The view supplies the program folder where sound files are looked for.
    CKEPIROView view;
    view.m_strProgramDir = noSounds.path() + QLatin1Char('/');
    struct Row {
        const char* name;
        int beep;
        bool oneWrong;
        int messages;
    };
    // The fanfare is tried only when all 50 are right and beep is on. With no sound files, a try
    // shows exactly one message.
    const Row rows[] = {{"perfect, sound on", 1, false, 1},
                        {"perfect, sound off", 0, false, 0},
                        {"one wrong of fifty, sound on", 1, true, 0}};
    for (int mode : {0, 1}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mode ? " picker" : " buttons"));
            SetUpDrill(50, {}, mode);
            if (row.oneWrong)
                doc.m_pCorrect[7] = 0;
            doc.m_bBeep = row.beep;
            MessageBoxRecorder messages;
            std::unique_ptr<QDialog> dlg;
            if (mode == 0)
                dlg = std::make_unique<CResultButtonsDlg>();
            else
                dlg = std::make_unique<CResultPickDlg>();
            RunModal(*dlg, [&](QWidget* d) { Click(d, 3); });
            EXPECT_EQ(messages.texts.size(), qsizetype(row.messages))
                << messages.texts.join(" / ").toStdString();
        }
    }
}

using ResultPick = FinishedDrill;

TEST_F(ResultPick, UpDownStepsThroughEveryPositionAndTheMarkFollows) {
    // 117 of 120 correct truncates 97.5 to 97.
    SetUpDrill(120, {0, 1, 119}, 1);
    CResultPickDlg dlg;
    int code = RunModal(dlg, [&](QWidget* d) {
        auto* number = Control<QLineEdit>(d, 1039);
        auto* mark = Control<QLabel>(d, 1041);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("見たい問題を選択してください"));
        EXPECT_EQ(number->text(), QStringLiteral("1"));
        EXPECT_EQ(mark->text(), QStringLiteral("不正解"));
        EXPECT_TRUE(Control<QLabel>(d, 1049)->text().endsWith(QStringLiteral("秒: 97点")));

        // Typing does nothing; the arrow keys step.
        number->setFocus();
        // The field ignores typed digits; only Up and Down change it, and Down at 1 stays at 1.
        QTest::keyClicks(number, QStringLiteral("7"));
        EXPECT_EQ(number->text(), QStringLiteral("1"));
        QTest::keyClick(number, Qt::Key_Down);
        EXPECT_EQ(number->text(), QStringLiteral("1"));
        QTest::keyClick(number, Qt::Key_Up);
        EXPECT_EQ(number->text(), QStringLiteral("2"));
        // Position 2 is wrong and position 3 is right, so the mark follows the number.
        EXPECT_EQ(mark->text(), QStringLiteral("不正解"));
        QTest::keyClick(number, Qt::Key_Up);
        EXPECT_EQ(mark->text(), QStringLiteral("正解"));
        // 130 steps from 3 stop at 120, the last position, which is wrong.
        for (int i = 0; i < 130; ++i)
            QTest::keyClick(number, Qt::Key_Up);
        EXPECT_EQ(number->text(), QStringLiteral("120"));
        EXPECT_EQ(mark->text(), QStringLiteral("不正解"));
        QTest::keyClick(number, Qt::Key_Down);
        EXPECT_EQ(number->text(), QStringLiteral("119"));
        EXPECT_EQ(mark->text(), QStringLiteral("正解"));
        // Enter in the number field means "復習".
        QTest::keyClick(number, Qt::Key_Return);
    });
    EXPECT_EQ(code, 1);
}

TEST_F(ResultPick, ShowsTheQuestionAskedAtThePickedPosition) {
    SetUpDrill(40, {}, 1);
    CResultPickDlg dlg;
    RunModal(dlg, [&](QWidget* d) {
        auto* number = Control<QLineEdit>(d, 1039);
        // 36 steps up from 1 reach 37; position index 36 asks question 40-1-36 = 3, shown as
        // "問題4".
        for (int i = 1; i < 37; ++i)
            QTest::keyClick(number, Qt::Key_Up);
        ASSERT_EQ(number->text(), QStringLiteral("37"));
        // The 37th position of this drill asks question 4 of the quiz.
        WhenModal(
            [](QWidget* explain) {
                EXPECT_EQ(Control<QLabel>(explain, 1005)->text(), QStringLiteral("問題4の本文\n"));
                Click(explain, 1);
            },
            d);
        Click(d, 1040);
        // Closing the explanation keeps the picked position.
        EXPECT_EQ(number->text(), QStringLiteral("37"));
        Click(d, 2);
    });
}

TEST_F(FinishedDrill, ScreenReaderNamesEveryControlOfTheResultsAndTheExplanation) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        SetUpDrill(3, {1}, mode);
        auto check = [&](QWidget* d) {
            // NamelessControls lists any control without an accessible name, so an empty list
            // means every control has one.
            EXPECT_EQ(NamelessControls(d), QStringList());
            // The spoken name of the second button combines its number and the mark: position 2
            // was set wrong.
            if (mode == 0)
                EXPECT_EQ(SpokenName(Accessible(Control<QPushButton>(d, 1022))),
                          QStringLiteral("第2問 不正解"));
            else
                EXPECT_EQ(SpokenName(Accessible(Control<QLineEdit>(d, 1039))), QStringLiteral("問題番号"));
            WhenModal(
                [](QWidget* explain) {
                    EXPECT_EQ(NamelessControls(explain), QStringList());
                    EXPECT_EQ(SpokenName(Accessible(Control<QPlainTextEdit>(explain, 1035))),
                              QStringLiteral("解説"));
                    Click(explain, 1);
                },
                d);
            Click(d, mode == 0 ? 1021 : 1040);
            Click(d, 3);
        };
        RunResultDialog(mode, check);
    }
}

using AnswerExplain = FinishedDrill;

TEST_F(AnswerExplain, ShowsTheQuestionOfTheDrillPosition) {
    SetUpDrill(5);
    // The argument is the drill position. Position 1 of 5 asks question 5-1-1 = 3, whose texts end
    // in 4.
    CAnswerExplainDlg dlg(1);
    int code = RunModal(dlg, [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("解答と解説"));
        EXPECT_EQ(Control<QLabel>(d, 1005)->text(), QStringLiteral("問題4の本文\n"));
        // Field 1036 shows the first choice as the correct answer.
        EXPECT_EQ(Control<QLabel>(d, 1036)->text(), QStringLiteral("答え4"));
        EXPECT_EQ(Control<QPlainTextEdit>(d, 1035)->toPlainText(), QStringLiteral("解説4の一行目\n二行目"));
        EXPECT_TRUE(Control<QPlainTextEdit>(d, 1035)->isReadOnly());
        Click(d, 1);
    });
    EXPECT_EQ(code, 1);
    // The stored explanation uses CRLF line ends, while the field shows plain newlines.
    EXPECT_EQ(dlg.m_strExplainText, QStringLiteral("解説4の一行目\r\n二行目"));
}

TEST_F(AnswerExplain, ShowsBothCorrectAnswersOfATwoAnswerQuestion) {
    SetUpDrill(3);
    doc.m_pQuestions[2].m_nAnswers = 2;
    // Position 0 of 3 asks question index 2, the one just given two answers.
    CAnswerExplainDlg dlg(0);
    RunModal(dlg, [&](QWidget* d) {
        QLabel* answer = Control<QLabel>(d, 1036);
        // With two answers, both choices are shown on separate lines.
        EXPECT_EQ(answer->text(), QStringLiteral("答え3\n別解3"));
        // Both lines fit in the field.
        EXPECT_GE(answer->contentsRect().height(), 2 * answer->fontMetrics().lineSpacing());
        for (QPushButton* b : d->findChildren<QPushButton*>())
            EXPECT_TRUE(d->rect().contains(QRect(b->mapTo(d, QPoint()), b->size())))
                << b->text().toStdString();
        // The dialog has exactly two buttons, and each lies within it.
        EXPECT_EQ(d->findChildren<QPushButton*>().size(), 2);
        Click(d, 1);
    });
}

TEST_F(AnswerExplain, EscapeAndCloseLeaveAsBackDoesAndPrintKeepsTheDialogOpen) {
    SetUpDrill(2);
    // Any print dialog is counted and cancelled, so that a wrong one cannot hang the test.
    int printDialogs = 0;
    QTimer cancelPrint;
    // The timer runs in every event loop, including the print dialog's own. It counts and closes
    // each print dialog that becomes the active modal window.
    QObject::connect(&cancelPrint, &QTimer::timeout, [&] {
        if (auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            ++printDialogs;
            print->close();
        }
    });
    cancelPrint.start(5);

    const struct {
        const char* name;
        std::function<void(QWidget*)> act;
        int printDialogs;
    } cases[] = {
        {"印刷 prints and stays", [](QWidget* d) { Click(d, 2); }, 1},
        {"Escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
        {"the window manager's close", [](QWidget* d) { d->close(); }, 0},
    };
    for (const auto& c : cases) {
        printDialogs = 0;
        CAnswerExplainDlg dlg(0);
        int code = RunModal(dlg, [&](QWidget* d) {
            c.act(d);
            // Only the print case leaves the dialog open; it is then checked to still show the
            // question and closed with button 1.
            if (d->isVisible()) {
                EXPECT_EQ(Control<QLabel>(d, 1005)->text(), QStringLiteral("問題2の本文\n"));
                Click(d, 1);
            }
        });
        // Printing, Escape and the window close all end with code 1, the same as button 1.
        EXPECT_EQ(code, 1) << c.name;
        EXPECT_EQ(printDialogs, c.printDialogs) << c.name;
    }
}

} // namespace
