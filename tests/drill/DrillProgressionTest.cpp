/*
 * Runs whole drills through a CKEPIROView and its CKEPIRODoc. The fixture writes a quiz file and
 * fills the document as the setup dialog would leave it. It then calls OnInitialUpdate, which
 * creates the record file beside the quiz. Tests click the choice, answer, don't-know and stop
 * buttons. When a drill ends, a modal results dialog opens; WhenResults, queued before the click
 * that ends the drill, records what the dialog shows and presses one of its buttons. Nested
 * WhenModal handlers answer the file dialog, message boxes and setup dialog that follow,
 * MessageBoxRecorder collects message texts, and NoModalExpected fails on any modal at all.
 */
#include "drill/CKEPIROView.h"
#include "drill/CModeSelectDlg.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/CResultButtonsDlg.h"
#include "support/ModalHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Zero or a negative count gives the empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A quiz file of one-answer questions in the header form: "<stem>k" with the choices "正k",
// "誤k" and "偽k", the first correct.
QString WriteQuiz(const QString& path, const QString& stem, int count) {
    // The first line is the question count. Each question then has its header line, its stem,
    // three choices each followed by an empty line, and a closing "C" line, all ending in CR LF.
    // Texts go through ToCp932, so they are written in that encoding and not as UTF-8. k starts at
    // 1, so the second stem is stem + "2".
    std::string bytes = std::to_string(count) + "\r\n";
    for (int k = 1; k <= count; ++k) {
        bytes += "v1.1:1:3:1:1\r\n" + ToCp932(stem + QString::number(k)) + "\r\n";
        for (const QString& choice : {QStringLiteral("正"), QStringLiteral("誤"), QStringLiteral("偽")})
            bytes += ToCp932(choice + QString::number(k)) + "\r\n\r\n";
        bytes += "C\r\n";
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // The absolute path is returned so the tests can compare it with the document's GetPathName.
    return QFileInfo(path).absoluteFilePath();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing record fails the
    // comparison instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a results dialog showed when it opened.
struct Results {
    QString dialogClass;
    QStringList questionButtons;
    QString timeScore;
    // questionButtons is cleared on each use, but timeScore and showAnswerEnabled are not. A
    // dialog without the label or the "1040" button leaves whatever an earlier dialog set.
    bool showAnswerEnabled = false;
};

// Waits for the results dialog, notes what it shows and ends it with the button named by its
// command identifier ("1" review, "2" another quiz, "3" quit). `then` runs first, to wait for
// whatever the choice opens next.
void WhenResults(Results& results, const char* button, std::function<void()> then = {}) {
    // The handler captures `results` by reference, so the Results must outlive the dialog. Each
    // test declares it before the click that ends the drill.
    WhenModal([&results, button, then](QWidget* dialog) {
        results.dialogClass = QString::fromLatin1(dialog->metaObject()->className());
        results.questionButtons.clear();
        // Only a CResultButtonsDlg is searched, for push buttons named "1021" to "1070". Any other
        // dialog leaves the list empty, which the tests expect of CResultPickDlg.
        if (qobject_cast<CResultButtonsDlg*>(dialog)) {
            for (int id = 1021; id <= 1070; ++id)
                if (auto* question = dialog->findChild<QPushButton*>(QString::number(id)))
                    results.questionButtons << question->text();
        }
        // Both label names are tried; when both exist, the text of "1049" wins.
        for (const char* name : {"1050", "1049"})
            if (auto* label = dialog->findChild<QLabel*>(QLatin1String(name)))
                results.timeScore = label->text();
        if (auto* show = dialog->findChild<QPushButton*>(QStringLiteral("1040")))
            results.showAnswerEnabled = show->isEnabled();
        // `then` runs before the click so that the next WhenModal handler is in place before the
        // chosen button opens its dialog.
        if (then)
            then();
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
    });
}

// Fails the test for every modal window that opens while it lives, and closes it.
class NoModalExpected {
public:
    NoModalExpected() {
        // The timer fires only while events are processed, which includes inside any modal loop
        // that opens. done(16) ends that loop, so the click under test returns and the test goes
        // on.
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unexpected modal window " << dialog->metaObject()->className();
                dialog->done(16);
            }
        });
        // The check runs every 5 ms. The timer is a member, so it stops when the object goes out
        // of scope.
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

class DrillProgression : public ::testing::Test {
protected:
    // Starts a drill of `positions` positions on a quiz of `count` questions in `mode`, as the
    // setup dialog would have left it, with the record file created beside the quiz.
    void StartDrill(int count, int positions, int mode) {
        // Each call rewrites drill.kwz and deletes drill.hkd. A test that starts several drills in
        // a loop therefore begins each without a record, and OnInitialUpdate shows its creation
        // notice every time.
        quiz = WriteQuiz(folder.filePath(QStringLiteral("drill.kwz")), QStringLiteral("問"), count);
        QFile::remove(folder.filePath(QStringLiteral("drill.hkd")));
        doc.SetPathName(quiz);
        doc.m_nCount = count;
        // The questions are put into the document directly, not read from the file. Each stem ends
        // in a newline, which the expected screen texts such as "第1問\n問1\n" contain. Choice 0,
        // "正k", is the correct one.
        doc.m_pQuestions.assign(count, QuizQuestion{});
        for (int k = 0; k < count; ++k) {
            QuizQuestion& q = doc.m_pQuestions[k];
            q.m_strText = ToCp932(QStringLiteral("問%1\n").arg(k + 1));
            q.m_strChoice[0] = ToCp932(QStringLiteral("正%1").arg(k + 1));
            q.m_strChoice[1] = ToCp932(QStringLiteral("誤%1").arg(k + 1));
            q.m_strChoice[2] = ToCp932(QStringLiteral("偽%1").arg(k + 1));
            q.m_nAnswers = 1;
            q.m_nNumber = k;
        }
        // Positions run from 1 to `positions`, and m_nDrillCount equals that count.
        // AllocateDrillArrays must then succeed before the view starts.
        doc.m_nMode = mode;
        doc.m_nRangeFrom = 1;
        doc.m_nRangeTo = positions;
        doc.m_nDrillCount = positions;
        doc.m_bBeep = 0;
        ASSERT_TRUE(doc.AllocateDrillArrays());
        doc.m_bLoaded = 1;
        doc.m_bFinished = 0;
        // The view reaches its document only through m_pDocument, which must be set before
        // OnInitialUpdate.
        view.m_pDocument = &doc;
        // The recorder lives only for OnInitialUpdate. That call must show exactly the one message
        // about creating the record file.
        MessageBoxRecorder boxes;
        view.OnInitialUpdate();
        ASSERT_EQ(boxes.texts, QStringList{QStringLiteral("正解率を記録するファイルを作成します")});
        // Copies the first `positions` entries of m_pOrder as they stand at the start. These are
        // the reference for which question each position held.
        order.assign(doc.m_pOrder.begin(), doc.m_pOrder.begin() + positions);
    }

    // Answers the current position right or wrong through the screen's buttons.
    void Answer(bool right) {
        // The low four bits of m_pAnswerPos give the index of the correct choice button for the
        // position. (correct + 1) % 3 picks another of the three choices; for example, correct 2
        // gives 0.
        const int correct = doc.m_pAnswerPos[view.m_nCurrent] & 15;
        ChoiceButton(right ? correct : (correct + 1) % 3)->click();
        // Pressing the answer button after checking a choice grades the position and moves to the
        // next one.
        view.m_pAnswerButton->click();
    }

    QCheckBox* ChoiceButton(int k) const {
        QCheckBox* buttons[5] = {view.m_btnChoice1, view.m_btnChoice2, view.m_btnChoice3, view.m_btnChoice4,
                                 view.m_btnChoice5};
        // k must be 0 to 4; these quizzes use only 0 to 2.
        return buttons[k];
    }

    std::vector<int> Asked() const {
        std::vector<int> asked;
        // There is one count per question, in question order, not in drill order.
        for (const AnswerStat& stat : doc.m_pStats)
            asked.push_back(stat.m_nAsked);
        return asked;
    }

    QString ScreenText() const { return view.m_pQuestionText->text(); }

    QTemporaryDir folder;
    QString quiz;
    CKEPIRODoc doc;
    CKEPIROView view;
    // The questions of the drill's positions as it started.
    std::vector<std::int32_t> order;
};

} // namespace

TEST_F(DrillProgression, ReviewAsksTheWrongPositionsAgainInTheirOldOrder) {
    const struct {
        int mode;
        const char* dialogClass;
    } modes[] = {{0, "CResultButtonsDlg"}, {1, "CResultPickDlg"}};
    // StartDrill resets the quiz, the record and the document, so both modes run on the same
    // fixture one after the other.
    for (const auto& m : modes) {
        SCOPED_TRACE(m.dialogClass);
        StartDrill(6, 6, m.mode);
        std::vector<int> asked = Asked();
        // A start time of 0 makes the later check meaningful: the review must set m_tStart again,
        // no earlier than `ended`.
        doc.m_tStart = 0;
        // Positions 2 and 5 (j = 1 and 4) are answered wrong. The sixth answer, given after
        // WhenResults, ends the drill and opens the results.
        for (int j = 0; j < 5; ++j)
            Answer(j != 1 && j != 4);
        Results results;
        // "1" is the review button.
        WhenResults(results, "1");
        // Taken before the last answer, so a start time set after the results cannot be earlier
        // than this.
        const std::time_t ended = std::time(nullptr);
        Answer(true);

        EXPECT_EQ(results.dialogClass, QLatin1String(m.dialogClass));
        // Only the random mode's results have question buttons.
        const QStringList buttons = {QStringLiteral(" 1:○"), QStringLiteral(" 2:×"), QStringLiteral(" 3:○"),
                                     QStringLiteral(" 4:○"), QStringLiteral(" 5:×"), QStringLiteral(" 6:○")};
        EXPECT_EQ(results.questionButtons, m.mode == 0 ? buttons : QStringList());
        // The review holds only the two wrong positions, order[1] then order[4]. m_pPrevOrder
        // keeps all six positions of the finished drill.
        ASSERT_EQ(doc.m_nDrillCount, 2);
        EXPECT_EQ(std::vector<std::int32_t>(doc.m_pOrder.begin(), doc.m_pOrder.begin() + 2),
                  (std::vector<std::int32_t>{order[1], order[4]}));
        EXPECT_EQ(std::vector<std::int32_t>(doc.m_pPrevOrder.begin(), doc.m_pPrevOrder.begin() + 6), order);
        // Each question asked again gets one more asked count; all other counts are unchanged.
        ++asked[order[1]];
        ++asked[order[4]];
        EXPECT_EQ(Asked(), asked);
        EXPECT_GE(doc.m_tStart, ended) << "the review's seconds count from the end of the results";

        EXPECT_EQ(view.m_nCurrent, 0);
        EXPECT_EQ(ScreenText(), QStringLiteral("第1問\n問%1\n").arg(order[1] + 1));
        // The first review position shows question order[1], with its "正" text on whichever button
        // holds the correct choice.
        const int correct = doc.m_pAnswerPos[0] & 15;
        EXPECT_EQ(view.m_pChoiceText[correct]->text(), QStringLiteral("正%1").arg(order[1] + 1));

        // The review is a drill like any other: it ends with the results of its own positions, and
        // its own wrong answer can be reviewed again.
        Answer(true);
        EXPECT_EQ(ScreenText(), QStringLiteral("第2問\n問%1\n").arg(order[4] + 1));
        WhenResults(results, "1");
        // The review's second position is answered wrong, so the next review holds only order[4].
        Answer(false);
        EXPECT_EQ(results.dialogClass, QLatin1String(m.dialogClass));
        EXPECT_EQ(results.questionButtons, m.mode == 0
                                               ? QStringList({QStringLiteral(" 1:○"), QStringLiteral(" 2:×")})
                                               : QStringList());
        ASSERT_EQ(doc.m_nDrillCount, 1);
        EXPECT_EQ(doc.m_pOrder[0], order[4]);
        EXPECT_EQ(ScreenText(), QStringLiteral("第1問\n問%1\n").arg(order[4] + 1));
    }
}

TEST_F(DrillProgression, ReviewWithoutWrongAnswerShowsTheClosingSummaryAndTheDrillStops) {
    StartDrill(3, 3, 0);
    Answer(true);
    Answer(true);
    // The third answer is given by hand so that the choices shown just before the results can be
    // saved and compared afterwards.
    const int correct = doc.m_pAnswerPos[2] & 15;
    ChoiceButton(correct)->click();
    QStringList choices;
    for (QLabel* text : view.m_pChoiceText)
        choices << text->text();
    Results results;
    WhenResults(results, "1");
    view.m_pAnswerButton->click();

    // The summary is built from encoded bytes. A line of 40 repeats of one two-byte piece opens
    // and closes it. The two messages are preceded by 25 and by 26 repeats of another piece.
    const std::string stars = Repeat("\x81\x99", 40) + "\n";
    const std::string expected =
        stars + "\n\n" + Repeat("\x81\x40", 25) + ToCp932(QStringLiteral("間違いはありません")) + "\n" +
        "\n\n" + Repeat("\x81\x40", 26) + ToCp932(QStringLiteral("がんばりました")) + "\n" + "\n\n\n" + stars;
    // m_strQuestion holds the encoded bytes while the label shows them decoded, so both are
    // checked.
    EXPECT_EQ(view.m_strQuestion, expected);
    EXPECT_EQ(ScreenText(), FromCp932(expected));
    EXPECT_EQ(doc.m_bFinished, 1);
    QStringList shown;
    for (QLabel* text : view.m_pChoiceText)
        shown << text->text();
    EXPECT_EQ(shown, choices) << "the last question's choices stay";
    EXPECT_TRUE(ChoiceButton(correct)->isChecked());

    // With nothing wrong to review, the drill is finished. From here the answer, don't-know and
    // stop buttons must change no count, open no dialog and leave the summary in place.
    const std::vector<std::int32_t> recorded = doc.m_pCorrect;
    const std::vector<int> asked = Asked();
    NoModalExpected none;
    view.m_pAnswerButton->click();
    view.m_pDontKnowButton->click();
    view.m_pStopButton->click();
    // m_nCurrent stays at 3, one past the last of the three positions.
    EXPECT_EQ(view.m_nCurrent, 3);
    EXPECT_EQ(doc.m_nDrillCount, 3);
    EXPECT_EQ(doc.m_pCorrect, recorded);
    EXPECT_EQ(Asked(), asked);
    EXPECT_EQ(ScreenText(), FromCp932(expected));
}

TEST_F(DrillProgression, StopBeforeTheFirstAnswerEndsADrillOfNoPositions) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        StartDrill(4, 4, mode);
        // Stopping at once ends a drill of no positions. The results show no question buttons and
        // a score ending in ":  0点".
        doc.m_tStart = std::time(nullptr);
        Results results;
        WhenResults(results, "1");
        view.m_pStopButton->click();
        EXPECT_EQ(doc.m_nDrillCount, 0);
        EXPECT_TRUE(results.questionButtons.isEmpty());
        EXPECT_TRUE(results.timeScore.endsWith(QStringLiteral(":  0点"))) << results.timeScore.toStdString();
        // Only mode 1 opens the pick dialog, whose show-answer button must be disabled.
        if (mode == 1) {
            EXPECT_FALSE(results.showAnswerEnabled);
        }
        EXPECT_EQ(doc.m_bFinished, 1);
        EXPECT_EQ(view.m_strQuestion, CKEPIROView::ClosingSummary());
    }
}

TEST_F(DrillProgression, StopAfterThreeOfTenKeepsTheAskedCountsOfTheRest) {
    StartDrill(10, 10, 0);
    // Every question starts with an asked count of 1 before any answer.
    ASSERT_EQ(Asked(), std::vector<int>(10, 1));
    Answer(true);
    Answer(false);
    // Don't-know counts the third position as wrong, as the third results button, " 3:×", shows.
    view.m_pDontKnowButton->click();
    EXPECT_EQ(ScreenText().section(u'\n', 0, 0), QStringLiteral("第4問"));
    Results results;
    WhenResults(results, "1");
    view.m_pStopButton->click();

    EXPECT_EQ(results.questionButtons,
              (QStringList{QStringLiteral(" 1:○"), QStringLiteral(" 2:×"), QStringLiteral(" 3:×")}));
    // The record written by the results: every question asked once, the first position right.
    QByteArray expected = "'hkd10\r\n";
    // Only order[0] was answered right before the stop. Every other question, answered or not,
    // records 0 of 1.
    for (int q = 0; q < 10; ++q)
        expected += (q == order[0] ? "1/1" : "0/1") + QByteArray("\r\n");
    EXPECT_EQ(ReadFile(folder.filePath(QStringLiteral("drill.hkd"))), expected);

    // The review holds the wrong position and the don't-know position. The seven unanswered
    // positions are not reviewed, and their asked counts stay 1.
    ASSERT_EQ(doc.m_nDrillCount, 2);
    EXPECT_EQ(doc.m_pOrder[0], order[1]);
    EXPECT_EQ(doc.m_pOrder[1], order[2]);
    std::vector<int> asked(10, 1);
    ++asked[order[1]];
    ++asked[order[2]];
    EXPECT_EQ(Asked(), asked);
}

TEST_F(DrillProgression, AnotherQuizStartsWithItsOwnSetupAndRecord) {
    StartDrill(2, 2, 0);
    QDir(folder.path()).mkdir(QStringLiteral("other"));
    const QString other =
        WriteQuiz(folder.filePath(QStringLiteral("other/second.kwz")), QStringLiteral("別の問"), 3);
    Answer(false);

    Results results;
    QStringList steps;
    MessageBoxRecorder boxes;
    // "2" opens a file dialog, and accepting a quiz there opens the setup dialog. Each handler is
    // queued before the step that opens the next modal.
    WhenResults(results, "2", [&] {
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            steps << QStringLiteral("file");
            // The file dialog starts at the root folder and filters for .kwz files.
            EXPECT_EQ(dialog->directory().absolutePath(), QStringLiteral("/"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("KEPIROファイル(*.kwz)")});
            EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("kwz"));
            WhenModal([&](QWidget* setup) {
                steps << QStringLiteral("setup");
                EXPECT_NE(dynamic_cast<CModeSelectDlg*>(setup), nullptr);
                // Return accepts the setup dialog with its defaults.
                QTest::keyClick(setup, Qt::Key_Return);
            });
            dialog->selectFile(other);
            static_cast<QDialog*>(dialog)->accept();
        });
    });
    Answer(false);

    EXPECT_EQ(steps, (QStringList{QStringLiteral("file"), QStringLiteral("setup")}));
    // The one message is the creation notice for the new quiz's record, which did not exist yet.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("正解率を記録するファイルを作成します")});
    EXPECT_EQ(doc.GetPathName(), other);
    EXPECT_EQ(doc.m_nCount, 3);
    const QString otherRecord = folder.filePath(QStringLiteral("other/second.hkd"));
    // The record path is the quiz path with .hkd in place of .kwz, in the new quiz's folder.
    EXPECT_EQ(QFile::decodeName(doc.m_strRecordFile.c_str()), otherRecord);
    EXPECT_TRUE(QFile::exists(otherRecord));
    EXPECT_EQ(ReadFile(folder.filePath(QStringLiteral("drill.hkd"))), "'hkd2\r\n0/1\r\n0/1\r\n")
        << "the first quiz's record holds what its results wrote";
    EXPECT_EQ(view.m_nCurrent, 0);
    EXPECT_EQ(doc.m_bFinished, 0);
    EXPECT_TRUE(ScreenText().startsWith(QStringLiteral("第1問\n別の問"))) << ScreenText().toStdString();
}

TEST_F(DrillProgression, CancelledFileChoiceRunsTheSameQuizAgainOnTheWrittenRecord) {
    StartDrill(3, 3, 0);
    Answer(true);
    Answer(false);
    Results results;
    QStringList steps;
    WhenResults(results, "2", [&] {
        WhenModal([&](QWidget* modal) {
            ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr) << modal->metaObject()->className();
            WhenModal([&](QWidget* box) {
                auto* message = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(message, nullptr) << box->metaObject()->className();
                steps << message->text();
                // The drill that follows reads the record again: this one stands for another run's.
                QFile record(folder.filePath(QStringLiteral("drill.hkd")));
                ASSERT_TRUE(record.open(QIODevice::WriteOnly));
                // Three questions, each at 5 of 9. After the new drill starts, each keeps 5
                // correct, and the asked counts total 27 plus one for each drilled position.
                record.write("'hkd3\r\n5/9\r\n5/9\r\n5/9\r\n");
                record.close();
                WhenModal([&](QWidget* setup) {
                    steps << QStringLiteral("setup");
                    EXPECT_NE(dynamic_cast<CModeSelectDlg*>(setup), nullptr);
                    QTest::keyClick(setup, Qt::Key_Return);
                });
                message->accept();
            });
            // Rejecting the file dialog brings the message about running the same quiz, and then
            // the setup dialog.
            static_cast<QDialog*>(modal)->reject();
        });
    });
    Answer(false);

    EXPECT_EQ(steps,
              (QStringList{QStringLiteral("問題を変えないで、実行します。"), QStringLiteral("setup")}));
    EXPECT_EQ(doc.GetPathName(), quiz);
    EXPECT_EQ(doc.m_bLoaded, 1);
    EXPECT_EQ(doc.m_bFinished, 0);
    EXPECT_EQ(view.m_nCurrent, 0);
    EXPECT_EQ(ScreenText().section(u'\n', 0, 0), QStringLiteral("第1問"));
    // The drill count comes from the setup dialog's defaults, so only its agreement with the size
    // of m_pCorrect is checked.
    ASSERT_GT(doc.m_nDrillCount, 0);
    EXPECT_EQ(doc.m_pCorrect.size(), static_cast<std::size_t>(doc.m_nDrillCount));
    int asked = 0;
    for (const AnswerStat& stat : doc.m_pStats) {
        EXPECT_EQ(stat.m_nCorrect, 5);
        asked += stat.m_nAsked;
    }
    EXPECT_EQ(asked, 27 + doc.m_nDrillCount);
}

TEST_F(DrillProgression, QuizThatFailsToOpenLeavesTheEndedDrillUntilStopped) {
    StartDrill(2, 2, 0);
    Answer(true);
    const QString missing = folder.filePath(QStringLiteral("missing.kwz"));
    Results results;
    MessageBoxRecorder boxes;
    WhenResults(results, "2", [&] {
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            // A file that does not exist is refused with one message naming it. The document keeps
            // the old quiz, and the view stays one past its last position.
            dialog->selectFile(missing);
            static_cast<QDialog*>(dialog)->accept();
        });
    });
    Answer(false);

    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("missing.kwz"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(doc.GetPathName(), quiz);
    EXPECT_EQ(view.m_nCurrent, 2);
    EXPECT_EQ(ScreenText().section(u'\n', 0, 0), QStringLiteral("第2問"));

    // Past the last position the answer and don't-know buttons have nothing to record into.
    const std::vector<std::int32_t> recorded = doc.m_pCorrect;
    const std::vector<int> asked = Asked();
    {
        NoModalExpected none;
        ChoiceButton(doc.m_pAnswerPos[1] & 15)->click();
        view.m_pAnswerButton->click();
        view.m_pDontKnowButton->click();
    }
    // None of the clicks moved m_nCurrent, m_pCorrect or the asked counts.
    EXPECT_EQ(view.m_nCurrent, 2);
    EXPECT_EQ(doc.m_pCorrect, recorded);
    // order[1] was answered wrong, so its correct count stays 0 even though its correct choice was
    // clicked just now.
    EXPECT_EQ(doc.m_pStats[order[1]].m_nCorrect, 0);
    EXPECT_EQ(Asked(), asked);

    // A pipe chosen instead is refused at once in the same way: nothing waits for a writer.
    view.show();
    const QString pipe = folder.filePath(QStringLiteral("pipe.kwz"));
    // mkfifo makes a named pipe. Opening it for reading would wait for a writer, so the test
    // finishes only if the pipe is refused before it is read.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    WhenResults(results, "2", [&] {
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(pipe);
            static_cast<QDialog*>(dialog)->accept();
        });
    });
    // Stop on an ended drill opens the results again, and their "2" leads to the file dialog.
    view.m_pStopButton->click();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("pipe.kwz"))) << boxes.texts[1].toStdString();
    EXPECT_EQ(doc.GetPathName(), quiz);
    EXPECT_EQ(view.m_nCurrent, 2);

    // "中断" ends the drill again; "終了" quits: the player is released and the window closes.
    WhenResults(results, "3");
    view.m_pStopButton->click();
    EXPECT_EQ(results.questionButtons, (QStringList{QStringLiteral(" 1:○"), QStringLiteral(" 2:×")}));
    // After quitting, m_pPlayer is null, and WaitFor polls until the view is hidden.
    EXPECT_EQ(view.m_pPlayer, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !view.isVisible(); }));
}

TEST_F(DrillProgression, RejectedQuizLeavesNoQuizAndTheLastTexts) {
    StartDrill(1, 1, 0);
    const QString screen = ScreenText();
    const QString broken = folder.filePath(QStringLiteral("broken.kwz"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A count of 0 and nothing else is rejected with the message "kwzファイルじゃありません".
    file.write("0\r\n");
    file.close();

    Results results;
    MessageBoxRecorder boxes;
    WhenResults(results, "2", [&] {
        WhenModal([&](QWidget* modal) {
            WhenModal([](QWidget* setup) { QTest::keyClick(setup, Qt::Key_Return); });
            auto* dialog = static_cast<QFileDialog*>(modal);
            dialog->selectFile(broken);
            static_cast<QDialog*>(dialog)->accept();
        });
    });
    Answer(true);

    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("kwzファイルじゃありません")});
    // m_bLoaded drops to 0 while the screen keeps the ended drill's text. Stop and don't-know then
    // leave that text and open no dialog.
    EXPECT_EQ(doc.m_bLoaded, 0);
    EXPECT_EQ(ScreenText(), screen);
    NoModalExpected none;
    view.m_pStopButton->click();
    view.m_pDontKnowButton->click();
    EXPECT_EQ(ScreenText(), screen);
}
