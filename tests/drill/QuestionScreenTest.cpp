/*
 * Drives the question screen of a drill through the real view and document objects. The fixture
 * fills a document by hand with five questions, fixed choice arrangements and known correct screen
 * positions, then shows the view at a size where the form is at full scale. The tests click, press
 * keys and call handlers. They check several things: which choices end up selected, how answers
 * are judged and recorded in m_pCorrect and m_pStats, how the view moves between positions, how
 * the form scales to the room and the zoom, and what a screen reader is given. One standalone test
 * starts a drill from a quiz file on disk, and one checks the scale helpers on their own.
 */
#include "drill/CKEPIROView.h"
#include "drill/FormScale.h"
#include "platform/core/Profile.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "sound/CWinDA.h"
#include "support/Accessibility.h"
#include "support/ModalHelper.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Builds a question from Unicode text converted to CP932. Choice slots past the given list keep
// their default value, so the two-choice question below has three empty texts.
QuizQuestion Question(const QString& text, std::initializer_list<QString> choices, int answers) {
    QuizQuestion question;
    question.m_strText = ToCp932(text);
    int slot = 0;
    for (const QString& choice : choices)
        question.m_strChoice[slot++] = ToCp932(choice);
    question.m_nAnswers = answers;
    return question;
}

// A drill of four positions in file order with fixed arrangements, so that the screen positions
// of the correct choices are known:
//   0: one correct choice, shown at screen position 3 (1-based)
//   1: two correct choices, shown at screen positions 5 and 2
//   2: no correct choice
//   3: three correct choices
//   4: two choices only (the last three texts empty)
class QuestionScreen : public ::testing::Test {
protected:
    // Fills the drill state directly instead of loading it from a file, so each test starts at
    // position 0 with known arrangements.
    void SetUp() override {
        doc.m_pQuestions = {
            Question(QStringLiteral("一つ選ぶ問題\n"),
                     {QStringLiteral("正"), QStringLiteral("誤1"), QStringLiteral("誤2"),
                      QStringLiteral("誤3"), QStringLiteral("誤4")},
                     1),
            Question(QStringLiteral("二つ選ぶ問題\n"),
                     {QStringLiteral("正1"), QStringLiteral("正2"), QStringLiteral("誤1"),
                      QStringLiteral("誤2"), QStringLiteral("誤3")},
                     2),
            Question(QStringLiteral("正解のない問題\n"),
                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0),
            Question(QStringLiteral("三つ正解の問題\n"),
                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, 3),
            Question(QStringLiteral("二択\n"), {QStringLiteral("はい"), QStringLiteral("いいえ")}, 1),
        };
        doc.m_nCount = 5;
        doc.m_pStats.assign(5, AnswerStat{});
        for (int i = 0; i < 5; ++i)
            doc.m_pStats[i].m_nIndex = i;
        doc.m_nMode = 1;
        doc.m_nRangeFrom = 1;
        doc.m_nRangeTo = 5;
        doc.m_nDrillCount = 5;
        // Must run before the per-drill arrays are filled below: the copy into m_pChoiceOrder
        // writes 25 entries at offsets 5 * j without resizing, so it relies on the space allocated
        // here.
        ASSERT_TRUE(doc.AllocateDrillArrays());
        doc.m_pOrder = {0, 1, 2, 3, 4};
        // orders[j][k] is the file index of the choice shown in screen slot k. For example,
        // question 0 shows its choice 0 (the correct one) in slot 2, which is position 3 when
        // counted from 1.
        const std::vector<std::int32_t> orders[5] = {
            {1, 2, 0, 3, 4}, {2, 1, 3, 4, 0}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}};
        for (int j = 0; j < 5; ++j)
            std::copy(orders[j].begin(), orders[j].end(), doc.m_pChoiceOrder.begin() + 5 * j);
        // The four-bit fields above the lowest hold the correct screen positions counted from 0.
        // Entry 1 holds 1 and 4 for positions 2 and 5, and entry 3 holds 0, 1 and 2 for its three
        // correct choices.
        doc.m_pAnswerPos = {0x4000 + 2, 0x4000 + 1 + (4 << 4), 0x4000, 0x4000 + (1 << 4) + (2 << 8), 0x4000};
        // -1 marks a position as not yet judged; the tests expect it to stay -1 whenever an answer
        // is not recorded.
        doc.m_pCorrect.assign(5, -1);
        doc.m_bLoaded = 1;
        doc.m_bFinished = 0;

        view.m_pDocument = &doc;
        // Sized to the form's own size so that m_nScale starts at 100, which the geometry checks
        // in the form test compare against.
        view.resize(view.FormSize());
        view.show();
        Show(0);
    }

    // m_nCurrent is set first because answering reads the position from it, not from the argument
    // given to ShowQuestion.
    void Show(int position) {
        view.m_nCurrent = position;
        view.ShowQuestion(position);
    }

    // Clicks choice `position` (1-based) on its check button or on its text.
    void Click(int position, bool onText) {
        // The cast gives both branches of the conditional a common type.
        QWidget* target = onText ? static_cast<QWidget*>(view.m_pChoiceText[position - 1]) : Button(position);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    QCheckBox* Button(int position) const {
        QCheckBox* buttons[5] = {view.m_btnChoice1, view.m_btnChoice2, view.m_btnChoice3, view.m_btnChoice4,
                                 view.m_btnChoice5};
        return buttons[position - 1];
    }

    // The selected choices (1-based); fails when the buttons and the flags disagree.
    std::set<int> Selection() const {
        std::set<int> selected;
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(Button(k)->isChecked(), view.m_bSelected[k - 1] == 1) << "choice " << k;
            if (view.m_bSelected[k - 1] == 1)
                selected.insert(k);
        }
        return selected;
    }

    // Only the first line, the "第N問" heading, so checks do not depend on the question text.
    QString Heading() const { return view.m_pQuestionText->text().section(u'\n', 0, 0); }

    CKEPIRODoc doc;
    CKEPIROView view;
};

} // namespace

// Slot k shows the choice given by the arrangement, so the correct choice "正" appears third;
// question 4 has only two choices, so slot 5 is empty.
TEST_F(QuestionScreen, ShowsHeadingTextAndChoicesInScreenOrder) {
    EXPECT_EQ(view.m_pQuestionText->text(), QStringLiteral("第1問\n一つ選ぶ問題\n"));
    const QString expected[5] = {QStringLiteral("誤1"), QStringLiteral("誤2"), QStringLiteral("正"),
                                 QStringLiteral("誤3"), QStringLiteral("誤4")};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(view.m_pChoiceText[k]->text(), expected[k]);
    EXPECT_EQ(view.m_strQuestion, ToCp932(QStringLiteral("第1問\n一つ選ぶ問題\n")));

    Show(4);
    EXPECT_EQ(Heading(), QStringLiteral("第5問"));
    EXPECT_EQ(view.m_pChoiceText[1]->text(), QStringLiteral("いいえ"));
    EXPECT_EQ(view.m_pChoiceText[4]->text(), QString());
}

// Each round first clicks 5 and 4 so that the check proves Show resets the selection. The default
// selects positions 1 through the correct count, but with 0 or 3 correct answers it selects only
// 1.
TEST_F(QuestionScreen, DefaultSelectionFollowsTheCorrectCount) {
    const struct {
        int position;
        std::set<int> selected;
    } cases[] = {{0, {1}}, {1, {1, 2}}, {2, {1}}, {3, {1}}};
    for (const auto& c : cases) {
        Click(5, false);
        Click(4, false);
        Show(c.position);
        EXPECT_EQ(Selection(), c.selected) << "position " << c.position;
        EXPECT_EQ(view.m_nNeeded, doc.m_pQuestions[c.position].m_nAnswers);
    }
}

// Trace for "a full pair is replaced again": the default {1,2} becomes {4} on a third choice, then
// {4,5}, and clicking 1 replaces the full pair with {1}. Every case runs twice, once clicking the
// buttons and once clicking the texts.
TEST_F(QuestionScreen, ClicksOnButtonsAndTextsFollowTheCorrectCount) {
    const struct {
        const char* name;
        int position;
        std::vector<int> clicks;
        std::set<int> selected;
    } cases[] = {
        {"one answer: a click moves the selection", 0, {3}, {3}},
        {"one answer: clicking the selected choice keeps it", 0, {3, 3}, {3}},
        {"one answer: clicking the default choice keeps it", 0, {1}, {1}},
        {"two answers: a third click replaces the pair", 1, {4}, {4}},
        {"two answers: a second choice is added", 1, {4, 5}, {4, 5}},
        {"two answers: a full pair is replaced again", 1, {4, 5, 1}, {1}},
        {"no answer: every click leaves just the clicked choice", 2, {2, 4}, {4}},
        {"an empty choice text can be selected", 4, {5}, {5}},
    };
    for (bool onText : {false, true}) {
        for (const auto& c : cases) {
            Show(c.position);
            for (int click : c.clicks)
                Click(click, onText);
            EXPECT_EQ(Selection(), c.selected) << c.name << (onText ? " (texts)" : " (buttons)");
        }
    }
}

TEST_F(QuestionScreen, JudgesTheSelectionAndCountsCorrectAnswers) {
    const struct {
        const char* name;
        int position;
        std::vector<int> clicks;
        int correct;
    } cases[] = {
        {"one answer, default selection is wrong", 0, {}, 0},
        {"one answer, the correct choice", 0, {3}, 1},
        {"one answer, another choice", 0, {5}, 0},
        {"two answers, both selected", 1, {5, 2}, 1},
        {"two answers, only one of them selected", 1, {5}, 0},
        {"two answers, the defaults (one right, one wrong)", 1, {}, 0},
    };
    // The counters are reset each round because all cases share one fixture and earlier rounds
    // have already recorded answers.
    for (const auto& c : cases) {
        doc.m_pStats[c.position].m_nCorrect = 0;
        doc.m_pCorrect[c.position] = -1;
        // Trace for "both selected": the default {1,2} becomes {5} on the click at 5, then {5,2}.
        // Those are the two correct positions from the arrangement, so the answer counts as 1. The
        // default {1,2} has only position 2 right, so it counts as 0.
        Show(c.position);
        for (int click : c.clicks)
            Click(click, false);
        QTest::mouseClick(view.m_pAnswerButton, Qt::LeftButton);
        EXPECT_EQ(doc.m_pCorrect[c.position], c.correct) << c.name;
        EXPECT_EQ(doc.m_pStats[c.position].m_nCorrect, c.correct) << c.name;
        // A judged answer, right or wrong, moves the view to the next position and shows its
        // heading.
        EXPECT_EQ(view.m_nCurrent, c.position + 1) << c.name;
        EXPECT_EQ(Heading(), QStringLiteral("第%1問").arg(c.position + 2)) << c.name;
    }
}

TEST_F(QuestionScreen, AnswerWithAnotherCorrectCountShowsTheQuestionAgain) {
    // Positions 2 and 3 have 0 and 3 correct choices. Answering them records nothing, keeps the
    // position and shows the question again with the default selection {1}.
    for (int position : {2, 3}) {
        Show(position);
        Click(3, false);
        QTest::mouseClick(view.m_pAnswerButton, Qt::LeftButton);
        EXPECT_EQ(view.m_nCurrent, position);
        EXPECT_EQ(doc.m_pCorrect[position], -1);
        EXPECT_EQ(doc.m_pStats[position].m_nCorrect, 0);
        EXPECT_EQ(Heading(), QStringLiteral("第%1問").arg(position + 1));
        EXPECT_EQ(Selection(), std::set<int>{1});
    }
}

// Both a document that is not loaded and a finished drill make OnAnswer a no-op; it neither moves
// nor records.
TEST_F(QuestionScreen, AnswerDoesNothingWithoutARunningDrill) {
    doc.m_bLoaded = 0;
    Click(3, false);
    view.OnAnswer();
    EXPECT_EQ(view.m_nCurrent, 0);
    EXPECT_EQ(doc.m_pCorrect[0], -1);

    doc.m_bLoaded = 1;
    doc.m_bFinished = 1;
    view.OnAnswer();
    EXPECT_EQ(view.m_nCurrent, 0);
    EXPECT_EQ(doc.m_pStats[0].m_nCorrect, 0);
}

TEST_F(QuestionScreen, AnswerAndDontKnowPastTheLastPositionRecordNothing) {
    // The ended drill stays on screen when another quiz failed to open: the per-drill arrays have
    // no entry at the current position.
    doc.m_nDrillCount = 1;
    doc.m_pCorrect.assign(1, -1);
    doc.m_pAnswerPos.resize(1);
    Show(0);
    // One past the only entry, so any write to m_pCorrect or m_pAnswerPos would fall outside the
    // arrays.
    view.m_nCurrent = 1;
    Click(3, false);
    view.OnAnswer();
    view.OnDontKnow();
    EXPECT_EQ(view.m_nCurrent, 1);
    EXPECT_EQ(doc.m_pCorrect, std::vector<std::int32_t>{-1});
    EXPECT_EQ(doc.m_pStats[0].m_nCorrect, 0);
    EXPECT_EQ(Heading(), QStringLiteral("第1問"));
}

TEST_F(QuestionScreen, PlainAccessKeysSelectAndAnswer) {
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Plain 3 selects screen position 3, and plain 0 answers; position 3 is correct for question
    // 0.
    QTest::keyClick(&view, Qt::Key_3);
    EXPECT_EQ(Selection(), std::set<int>{3});
    QTest::keyClick(&view, Qt::Key_0);
    EXPECT_EQ(doc.m_pCorrect[0], 1);
    EXPECT_EQ(Heading(), QStringLiteral("第2問"));
    // On question 1, key 4 replaces the default pair {1,2} with {4}, and Alt+5 then adds 5.
    QTest::keyClick(&view, Qt::Key_4);
    // With Alt the button's own access key clicks it, after the button's short press animation.
    QTest::keyClick(&view, Qt::Key_5, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([this] { return view.m_bSelected[4] == 1; }));
    EXPECT_EQ(Selection(), (std::set<int>{4, 5}));
}

// Before a quiz is loaded, OnInitialUpdate shows nothing. Once the document is marked loaded, it
// asks the user about creating the record file, writes drill.hkd beside the quiz and starts the
// drill at position 0.
TEST(QuestionScreenDrillStart, PreparesTheDrillAndShowsItsFirstQuestion) {
    QTemporaryDir folder;
    const QString quiz = folder.filePath(QStringLiteral("drill.kwz"));
    QFile file(quiz);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("3\r\n");
    file.close();

    CKEPIRODoc doc;
    CKEPIROView view;
    view.m_pDocument = &doc;
    view.OnInitialUpdate();
    EXPECT_EQ(view.m_pQuestionText->text(), QString()) << "nothing to show before a quiz is loaded";

    doc.SetPathName(quiz);
    doc.m_pQuestions = {Question(QStringLiteral("一\n"), {QStringLiteral("あ")}, 1),
                        Question(QStringLiteral("二\n"), {QStringLiteral("い")}, 1),
                        Question(QStringLiteral("三\n"), {QStringLiteral("う")}, 1)};
    doc.m_nCount = 3;
    doc.m_pStats.assign(3, AnswerStat{});
    doc.m_nMode = 0;
    doc.m_nDrillCount = 5;
    ASSERT_TRUE(doc.AllocateDrillArrays());
    doc.m_bLoaded = 1;
    doc.m_bFinished = 0;
    // Set to a nonzero value to show that OnInitialUpdate resets the position.
    view.m_nCurrent = 3;
    {
        MessageBoxRecorder boxes;
        view.OnInitialUpdate();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("正解率を記録するファイルを作成します")});
    }
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("drill.hkd"))));
    EXPECT_EQ(view.m_nCurrent, 0);
    EXPECT_EQ(view.m_pQuestionText->text(), QStringLiteral("第1問\n一\n"));
    EXPECT_EQ(view.m_pChoiceText[0]->text(), QStringLiteral("あ"));
    int asked = 0;
    for (const AnswerStat& stat : doc.m_pStats)
        asked += stat.m_nAsked;
    EXPECT_EQ(asked, 5);
    // In mode 0, five drill positions over three questions run through the file order and start
    // over, so each question is counted as asked 2, 2 and 1 times.
    EXPECT_EQ(doc.m_pOrder, (std::vector<std::int32_t>{0, 1, 2, 0, 1}));
}

TEST_F(QuestionScreen, CorrectAnswerWithTheBeepOptionPlaysOneOK) {
    QTemporaryDir folder;
    // Points the view at a folder whose OneOK.wav is bogus, so a play attempt surfaces as the
    // player's RIFF complaint.
    view.m_strProgramDir = folder.path() + QStringLiteral("/");
    // Not a wave file: the player's complaint shows which file it was given.
    QFile fake(folder.filePath(QStringLiteral("OneOK.wav")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a wave file");
    fake.close();
    const struct {
        const char* name;
        int beep;
        int choice;
        QStringList messages;
    } cases[] = {
        {"correct with the option", 1, 3, {WaveFileMessage(WaveFileNoRiff)}},
        {"wrong with the option", 1, 2, {}},
        {"correct without the option", 0, 3, {}},
    };
    // Only a correct answer with m_bBeep set tries to play; wrong answers and the unset option
    // play nothing. The count is recorded either way.
    for (const auto& c : cases) {
        doc.m_bBeep = c.beep;
        doc.m_pStats[0].m_nCorrect = 0;
        Show(0);
        Click(c.choice, false);
        MessageBoxRecorder boxes;
        QTest::mouseClick(view.m_pAnswerButton, Qt::LeftButton);
        EXPECT_EQ(boxes.texts, c.messages) << c.name;
        EXPECT_EQ(doc.m_pStats[0].m_nCorrect, c.choice == 3 ? 1 : 0) << c.name << ": counted all the same";
    }
}

// Relies on a real OneOK.wav in the view's default program folder; a missing file fails at the
// assertion rather than in the playback check.
TEST_F(QuestionScreen, OneOKFromTheProgramFolderPlaysWithoutComplaint) {
    ASSERT_TRUE(QFile::exists(view.m_strProgramDir + QStringLiteral("OneOK.wav")));
    doc.m_bBeep = 1;
    Click(3, false);
    MessageBoxRecorder boxes;
    QTest::mouseClick(view.m_pAnswerButton, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(doc.m_pStats[0].m_nCorrect, 1);
}

// After OnDestroy releases the player, PlayWave reports through a message box instead of playing.
TEST_F(QuestionScreen, ReleasedPlayerIsReported) {
    view.OnDestroy();
    MessageBoxRecorder boxes;
    view.PlayWave(view.m_strProgramDir + QStringLiteral("OneOK.wav"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("CWinDA class is not implemented.")});
}

// With formAt, the fitted scale is the smaller of room width / 10 and height / 7, capped at 100.
// For example, 800x700 gives min(80, 100) = 80 and 640x480 gives 64. The expected values are
// consistent with the zoom then scaling that result, so 80 at zoom 150 gives 120, with 55 as the
// lowest result: 500x300 gives 50, raised to 55, and stays 55 at zoom 80.
TEST(FormScale, ShrinksToTheRoomDownToTheFloorThenTheZoomApplies) {
    // A form of 1000 x 700 pixels at 100 %, growing in proportion.
    auto formAt = [](int scale) { return QSize(10 * scale, 7 * scale); };
    const struct {
        QSize room;
        int zoom, scale;
    } cases[] = {
        {{1200, 800}, 100, 100}, {{1000, 700}, 100, 100}, {{800, 700}, 100, 80}, {{640, 480}, 100, 64},
        {{1000, 420}, 100, 60},  {{500, 300}, 100, 55},   {{1200, 800}, 80, 80}, {{800, 700}, 150, 120},
        {{500, 300}, 80, 55},    {{1200, 800}, 200, 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormScale(c.room, c.zoom, formAt), c.scale)
            << c.room.width() << "x" << c.room.height() << " at zoom " << c.zoom;

    // Steps move through 90, 100, 110 and so on, clamped to 55..200. A zoom between steps, such as
    // 105, goes to the neighbouring step, and direction 0 resets to 100.
    const struct {
        int zoom, direction, next;
    } steps[] = {{100, 1, 110}, {100, -1, 90},  {200, 1, 200}, {55, -1, 55},
                 {105, 1, 110}, {105, -1, 100}, {150, 0, 100}};
    for (const auto& s : steps)
        EXPECT_EQ(NextFormZoom(s.zoom, s.direction), s.next) << s.zoom << " " << s.direction;
}

namespace {

// True when `button` shows whole inside the view, not cut by the scrolling part.
bool ShowsWhole(CKEPIROView& view, QPushButton* button) {
    // The button's rectangle in view coordinates must lie inside the view, and its visible region
    // must be the whole button, so no part is clipped by the scrolling area.
    const QRect onView(button->mapTo(&view, QPoint(0, 0)), button->size());
    return button->isVisible() && view.rect().contains(onView) &&
           button->visibleRegion().boundingRect() == button->rect();
}

} // namespace

// Each room must keep the scale within the given range and the three buttons fully visible. Only
// below the floor is the button row kept apart from the form, with the view scrolling vertically.
TEST_F(QuestionScreen, FormShrinksToTheViewAndKeepsItsButtonsInView) {
    const QSize full = CKEPIROView::FormSizeAt(100);
    const QRect question = view.m_pQuestionText->geometry();
    const QRect answer = view.m_pAnswerButton->geometry();
    const struct {
        const char* name;
        QSize room;
        int lowest, highest;
        bool scrolls;
    } cases[] = {
        {"room to spare", full + QSize(200, 100), 100, 100, false},
        {"just the form", full, 100, 100, false},
        {"four fifths of it", CKEPIROView::FormSizeAt(80), 80, 85, false},
        {"640 x 480", QSize(640, 480), 56, 99, false},
        {"a little less than the floor", CKEPIROView::FormSizeAt(kFormScaleFloor) - QSize(0, 20), 55, 55,
         true},
        {"300 x 200", QSize(300, 200), 55, 55, true},
        {"back to room to spare", full + QSize(200, 100), 100, 100, false},
    };
    for (const auto& c : cases) {
        view.resize(c.room);
        EXPECT_GE(view.m_nScale, c.lowest) << c.name;
        EXPECT_LE(view.m_nScale, c.highest) << c.name;
        EXPECT_EQ(view.m_bButtonRowApart, c.scrolls) << c.name;
        if (!c.scrolls) {
            EXPECT_EQ(view.m_pForm->size(), CKEPIROView::FormSizeAt(view.m_nScale)) << c.name;
            EXPECT_FALSE(view.verticalScrollBar()->isVisible()) << c.name;
        } else {
            EXPECT_GT(view.verticalScrollBar()->maximum(), 0) << c.name;
        }
        for (QPushButton* button : {view.m_pAnswerButton, view.m_pDontKnowButton, view.m_pStopButton}) {
            EXPECT_TRUE(ShowsWhole(view, button)) << c.name << ": " << button->text().toStdString();
            // Captioned in the form's font at its scale, as every control of the form is.
            EXPECT_EQ(button->font(), view.m_pForm->font()) << c.name << ": " << button->text().toStdString();
        }
    }
    // With room to spare the form is laid out exactly as before it shrank.
    EXPECT_EQ(view.m_pQuestionText->geometry(), question);
    EXPECT_EQ(view.m_pAnswerButton->geometry(), answer);
    EXPECT_EQ(view.m_pAnswerButton->parentWidget(), view.m_pForm);

    // The buttons kept apart still answer, by click and by key.
    view.resize(300, 200);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    Click(3, false);
    QTest::mouseClick(view.m_pAnswerButton, Qt::LeftButton);
    EXPECT_EQ(doc.m_pCorrect[0], 1);
    QTest::keyClick(&view, Qt::Key_Q);
    EXPECT_EQ(Heading(), QStringLiteral("第3問"));
}

TEST_F(QuestionScreen, ZoomKeysScaleTheFormAndTheProfileKeepsTheZoom) {
    // Room for the form at 200 means the room never limits the scale, so m_nScale equals m_nZoom
    // after every key.
    view.resize(CKEPIROView::FormSizeAt(200) + QSize(10, 10));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const struct {
        int key;
        int zoom;
    } presses[] = {{Qt::Key_Plus, 110}, {Qt::Key_Plus, 125}, {Qt::Key_Minus, 110},
                   {Qt::Key_0, 100},    {Qt::Key_Minus, 90}, {Qt::Key_Minus, 80}};
    for (const auto& press : presses) {
        QTest::keyClick(&view, press.key, Qt::ControlModifier);
        EXPECT_EQ(view.m_nZoom, press.zoom) << press.key;
        EXPECT_EQ(view.m_nScale, press.zoom) << press.key;
        EXPECT_EQ(view.m_pForm->size(), CKEPIROView::FormSizeAt(press.zoom)) << press.key;
    }
    EXPECT_EQ(Heading(), QStringLiteral("第1問")) << "Ctrl+0 is not the answer key";
    EXPECT_EQ(doc.m_pCorrect[0], -1);

    // A new view reads the zoom saved by the last change, 80. Ctrl+0 then saves 100 to the
    // profile.
    CKEPIROView next;
    EXPECT_EQ(next.m_nZoom, 80);
    EXPECT_EQ(next.FormSize(), CKEPIROView::FormSizeAt(80));
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(OpenProfile()->value(QStringLiteral("Question Screen/Zoom")).toInt(), 100);
}

TEST_F(QuestionScreen, ScreenReaderHearsEachChoiceByItsNumberAndText) {
    EXPECT_EQ(NamelessControls(&view), QStringList());
    auto names = [this] {
        QStringList spoken;
        for (int k = 1; k <= 5; ++k)
            spoken << SpokenName(Accessible(Button(k)));
        return spoken;
    };
    // Each choice button's spoken name is its position followed by its text; an empty text leaves
    // just the number.
    EXPECT_EQ(names(), QStringList({"1 誤1", "2 誤2", "3 正", "4 誤3", "5 誤4"}));
    Show(4);
    EXPECT_EQ(names(), QStringList({"1 はい", "2 いいえ", "3", "4", "5"}));
    EXPECT_EQ(SpokenName(Accessible(view.m_pAnswerButton)), QStringLiteral("解答(0)"));
}

TEST_F(QuestionScreen, AnsweringPutsTheNextQuestionOnTheFocusedControl) {
    // Qt tells a listening screen reader of every description change; the one of the control with
    // the focus is what it speaks (the end-to-end test hears the event through the real bridge).
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const struct {
        const char* name;
        std::vector<int> keys;
        QString next;
    } cases[] = {
        {"answered with the keys", {Qt::Key_3, Qt::Key_0}, QStringLiteral("第2問\n二つ選ぶ問題")},
        {"don't know", {Qt::Key_Q}, QStringLiteral("第3問\n正解のない問題")},
        {"the same question again", {Qt::Key_0}, QStringLiteral("第3問\n正解のない問題")},
    };
    // "The same question again" presses 0 on position 2, which has no correct choice. The question
    // is shown again, so the description stays on question 3.
    for (const auto& c : cases) {
        for (int key : c.keys)
            QTest::keyClick(&view, key);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << c.name;
        EXPECT_EQ(Accessible(focus)->text(QAccessible::Description), c.next) << c.name;
    }
    // Moving the focus by hand gives the newly focused control the same current-question
    // description.
    view.m_btnChoice4->setFocus();
    EXPECT_EQ(Accessible(view.m_btnChoice4)->text(QAccessible::Description),
              QStringLiteral("第3問\n正解のない問題"));
}
