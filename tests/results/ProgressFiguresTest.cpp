/*
 * Checks the figures shown for a quiz's progress: rate text and rate bands, per-question figures
 * built from quiz questions and answer stats, time-axis label formats, the summary line, the
 * choice of weakest questions, the rolling string of recent results and the question digest. It
 * also checks QuestionTableModel's cell text, headers and sorting. QuestionFigures is filled by
 * brace lists in the order number, first line, correct, asked, digest, recent results (oldest
 * first), last answer time. Recent results are letters R, W and U.
 */
#include "results/ProgressFigures.h"

#include "platform/core/Texts.h"
#include "results/DrillResult.h"
#include "results/QuestionTableModel.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Each row gives correct, asked and the expected text; 0 asked gives an empty string rather than
// "0.0".
TEST(ProgressFigures, RateRoundsHalfUpToOneDecimal) {
    struct Row {
        int correct, asked;
        const char* text;
    };
    for (Row r : {Row{2, 3, "66.7"},
                  {1, 3, "33.3"},
                  {1, 8, "12.5"},
                  {1, 16, "6.3"},   // 6.25: the half goes up
                  {1, 80, "1.3"},   // 1.25
                  {3, 16, "18.8"},  // 18.75
                  {1, 2000, "0.1"}, // 0.05
                  {1, 7, "14.3"},
                  {0, 5, "0.0"},
                  {5, 5, "100.0"},
                  {0, 0, ""}})
        EXPECT_EQ(RateText(r.correct, r.asked), QString::fromLatin1(r.text)) << r.correct << "/" << r.asked;
}

// Band 0 is never asked; bands 1 to 5 are 20 % steps on the exact ratio, so 199/1000 stays in band
// 1 although its text rounds to 20.0, and a ratio above 100 % stays in band 5.
TEST(ProgressFigures, RateBandsByTheExactRate) {
    struct Row {
        int correct, asked, band;
    };
    for (Row r : {Row{0, 0, 0},
                  {0, 1, 1},
                  {199, 1000, 1}, // 19.9 %
                  {1, 5, 2},      // 20 %
                  {399, 1000, 2},
                  {2, 5, 3},
                  {3, 5, 4},
                  {799, 1000, 4},
                  {4, 5, 5},
                  {1, 1, 5},
                  {7, 3, 5}}) // more right than asked, from a hand-edited record
        EXPECT_EQ(RateBand(r.correct, r.asked), r.band) << r.correct << "/" << r.asked;

    std::vector<QuestionFigures> rows = {{1, {}, 0, 0, 0, {}, {}},  {2, {}, 0, 0, 0, {}, {}},
                                         {3, {}, 1, 10, 0, {}, {}}, {4, {}, 5, 5, 0, {}, {}},
                                         {5, {}, 3, 5, 0, {}, {}},  {6, {}, 99, 100, 0, {}, {}}};
    // Rows 1 and 2 are unasked (band 0), 1/10 is band 1, 3/5 is band 4, and 5/5 and 99/100 are
    // band 5.
    const std::array<int, kRateBandCount> expected = {2, 1, 0, 0, 1, 2};
    EXPECT_EQ(CountRateBands(rows), expected);
    EXPECT_EQ(RateBandLabel(0), QStringLiteral("未出題"));
    EXPECT_EQ(RateBandLabel(2), QStringLiteral("20-39"));
    EXPECT_EQ(RateBandLabel(5), QStringLiteral("80-100"));
}

TEST(ProgressFigures, FirstLineOfTheQuestionInQuizOrder) {
    std::vector<QuizQuestion> questions(3);
    // Question text is held as CP932 bytes, so the test converts it with ToCp932 both ways.
    questions[0].m_strText = ToCp932(QStringLiteral("一行目\n二行目\n"));
    questions[1].m_strText = "\n";
    questions[2].m_strText = ToCp932(QStringLiteral("①のみ"));
    // The stats list is shorter than the questions, and each stat's first two fields are correct
    // and asked; the third question gets no stats and reads as never asked.
    const std::vector<AnswerStat> stats = {{2, 3, 0}, {0, 1, 1}}; // the third has none
    const std::vector<QuestionFigures> rows = QuestionFiguresOf(questions, stats);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[0].firstLine, QStringLiteral("一行目"));
    // A text that is only a newline has an empty first line.
    EXPECT_EQ(rows[1].firstLine, QString());
    EXPECT_EQ(rows[2].firstLine, QStringLiteral("①のみ"));
    EXPECT_EQ(rows[0].correct, 2);
    EXPECT_EQ(rows[0].asked, 3);
    EXPECT_EQ(rows[2].number, 3);
    EXPECT_EQ(rows[2].asked, 0);
}

TEST(ProgressFigures, TimeAxisLabelsCarryTheYearOrTheTimeOfDayWhenNeeded) {
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        const char* format;
    } cases[] = {
        {"a week", "2024-04-01 09:00", "2024-04-08 18:00", "MM/dd"},
        {"three months", "2024-01-10 09:00", "2024-04-08 18:00", "MM/dd"},
        {"one day", "2024-12-12 08:00", "2024-12-12 20:00", "MM/dd HH:mm"},
        {"three days, labels 18 hours apart", "2024-12-10 09:00", "2024-12-13 09:00", "MM/dd HH:mm"},
        {"four days, labels a day apart", "2024-12-10 09:00", "2024-12-14 09:00", "MM/dd"},
        {"into the next year", "2023-11-20 09:00", "2024-02-08 18:00", "yyyy/MM/dd"},
        {"over New Year's night", "2023-12-31 22:00", "2024-01-01 02:00", "yyyy/MM/dd HH:mm"},
    };
    for (const Case& c : cases) {
        const auto time = [](const char* text) {
            return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
        };
        // With 5 labels, the span divided into 4 gaps decides the time of day: 3 days give 18
        // hours between labels and need the time, 4 days give one day and do not; crossing into
        // another year adds the year.
        EXPECT_EQ(TimeAxisFormat(time(c.first), time(c.last), 5), QString::fromLatin1(c.format)) << c.name;
    }
}

TEST(ProgressFigures, SummaryLine) {
    // The rate comes from 33 of 52, which is 63.46 and shows as 63.5; 3723 seconds show as 1 hour,
    // 2 minutes and 3 seconds.
    ProgressSummary s{40, 12, 33, 52, 5, 3723};
    EXPECT_EQ(SummaryText(s), QStringLiteral("出題済み 12/40問　正解率 63.5%　ドリル 5回　合計 1時間2分3秒"));
    // With nothing answered the rate shows "-", and a zero total shows as "0秒".
    EXPECT_EQ(SummaryText(ProgressSummary{3, 0, 0, 0, 0, 0}),
              QStringLiteral("出題済み 0/3問　正解率 -　ドリル 0回　合計 0秒"));
}

// Numbers of the model's rows, top to bottom.
std::vector<int> Order(const QuestionTableModel& model) {
    // Reads the number column row by row, giving the model's current sorted order.
    std::vector<int> numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers.push_back(model.data(model.index(r, QuestionTableModel::NumberColumn)).toInt());
    return numbers;
}

class Table : public ::testing::Test {
protected:
    // Rows 2 and 5 are never asked, rows 3 and 4 tie at 50 % with 2 and 4 asks, and rows 1 and 7
    // tie at 75 %, so every sort needs its tie rules.
    void SetUp() override {
        // number, first line, correct, asked
        model.SetRows({{1, QStringLiteral("い"), 3, 4, 0, {}, {}},
                       {2, QStringLiteral("あ"), 0, 0, 0, {}, {}},
                       {3, QStringLiteral("う"), 1, 2, 0, {}, {}},
                       {4, QStringLiteral("え"), 2, 4, 0, {}, {}},
                       {5, QStringLiteral("お"), 0, 0, 0, {}, {}},
                       {6, QStringLiteral("か"), 0, 3, 0, {}, {}},
                       {7, QStringLiteral("き"), 3, 4, 0, {}, {}}});
    }
    QuestionTableModel model;
};

TEST_F(Table, WeakestFirstByDefault) {
    // Never asked in quiz order, then 0 %, then the two at 50 % with fewer asks first, then the two
    // at 75 % in quiz order.
    EXPECT_EQ(Order(model), (std::vector<int>{2, 5, 6, 3, 4, 1, 7}));
    // A never-asked row shows an empty rate cell, and row 6 at 0/3 shows "0.0%".
    EXPECT_EQ(model.data(model.index(0, QuestionTableModel::RateColumn)).toString(), QString());
    EXPECT_EQ(model.data(model.index(2, QuestionTableModel::RateColumn)).toString(), QStringLiteral("0.0%"));
    EXPECT_EQ(model.data(model.index(6, QuestionTableModel::QuestionColumn)).toString(),
              QStringLiteral("き"));
    EXPECT_EQ(model.headerData(QuestionTableModel::RateColumn, Qt::Horizontal).toString(),
              QStringLiteral("正解率"));
}

TEST_F(Table, SortsByEveryColumnBothWaysWithTiesInQuizOrder) {
    struct Row {
        int column;
        Qt::SortOrder order;
        std::vector<int> numbers;
    };
    // Descending by rate puts 4 before 3 because the fewer-asks tie rule is reversed too, while
    // the never-asked rows 2 and 5 come last.
    for (const Row& r : {Row{QuestionTableModel::NumberColumn, Qt::DescendingOrder, {7, 6, 5, 4, 3, 2, 1}},
                         Row{QuestionTableModel::NumberColumn, Qt::AscendingOrder, {1, 2, 3, 4, 5, 6, 7}},
                         Row{QuestionTableModel::QuestionColumn, Qt::AscendingOrder, {2, 1, 3, 4, 5, 6, 7}},
                         Row{QuestionTableModel::QuestionColumn, Qt::DescendingOrder, {7, 6, 5, 4, 3, 1, 2}},
                         Row{QuestionTableModel::CorrectColumn, Qt::AscendingOrder, {2, 5, 6, 3, 4, 1, 7}},
                         Row{QuestionTableModel::CorrectColumn, Qt::DescendingOrder, {1, 7, 4, 3, 2, 5, 6}},
                         Row{QuestionTableModel::AskedColumn, Qt::AscendingOrder, {2, 5, 3, 6, 1, 4, 7}},
                         Row{QuestionTableModel::AskedColumn, Qt::DescendingOrder, {1, 4, 7, 6, 3, 2, 5}},
                         Row{QuestionTableModel::RateColumn, Qt::DescendingOrder, {1, 7, 4, 3, 6, 2, 5}},
                         Row{QuestionTableModel::RateColumn, Qt::AscendingOrder, {2, 5, 6, 3, 4, 1, 7}}}) {
        model.sort(r.column, r.order);
        EXPECT_EQ(Order(model), r.numbers)
            << "column " << r.column << (r.order ? " descending" : " ascending");
    }
}

TEST_F(Table, NewRowsKeepTheChosenSort) {
    // Sorting before SetRows shows the chosen column and order are kept for new rows: asks of 9, 1
    // and 0 give 2, 1, 3.
    model.sort(QuestionTableModel::AskedColumn, Qt::DescendingOrder);
    model.SetRows({{1, QStringLiteral("a"), 0, 1, 0, {}, {}},
                   {2, QStringLiteral("b"), 0, 9, 0, {}, {}},
                   {3, QStringLiteral("c"), 0, 0, 0, {}, {}}});
    EXPECT_EQ(Order(model), (std::vector<int>{2, 1, 3}));
}

// The last results: marks newest right, the "最近" column puts more recent wrong answers first,
// "最終出題" shows the date.
TEST_F(Table, RecentColumnPutsMoreRecentWrongAnswersFirst) {
    // number, first line, correct, asked, digest, recent (oldest first), last answer
    model.SetRows(
        {{1, QStringLiteral("a"), 3, 4, 0, QStringLiteral("RRRR"), QStringLiteral("2024-05-01 10:00:00")},
         {2, QStringLiteral("b"), 0, 0, 0, QString(), QString()},
         {3, QStringLiteral("c"), 1, 3, 0, QStringLiteral("WRR"), QStringLiteral("2024-05-03 10:00:00")},
         {4, QStringLiteral("d"), 0, 2, 0, QStringLiteral("UW"), QStringLiteral("2024-05-02 09:00:00")},
         {5, QStringLiteral("e"), 1, 3, 0, QStringLiteral("RRW"), QStringLiteral("2024-05-02 10:00:00")},
         {6, QStringLiteral("f"), 2, 5, 0, QStringLiteral("WRWRW"), QStringLiteral("2024-05-04 10:00:00")}});
    // Rows 3 and 5 tie at 1/3 with the same asks and stay in quiz order, between row 4 (0/2) and
    // row 6 (2/5).
    EXPECT_EQ(Order(model), (std::vector<int>{2, 4, 3, 5, 6, 1})) << "the default order stays the rate";
    EXPECT_EQ(model.headerData(QuestionTableModel::RecentColumn, Qt::Horizontal).toString(),
              QStringLiteral("最近"));
    EXPECT_EQ(model.headerData(QuestionTableModel::LastAnsweredColumn, Qt::Horizontal).toString(),
              QStringLiteral("最終出題"));
    model.sort(QuestionTableModel::NumberColumn, Qt::AscendingOrder);
    // Each letter shows as a mark in stored order, so the newest is on the right: W is ×, R is ○,
    // U is －; a row with no results shows nothing.
    EXPECT_EQ(model.data(model.index(5, QuestionTableModel::RecentColumn)).toString(),
              QStringLiteral("×○×○×"));
    EXPECT_EQ(model.data(model.index(3, QuestionTableModel::RecentColumn)).toString(), QStringLiteral("－×"));
    EXPECT_EQ(model.data(model.index(1, QuestionTableModel::RecentColumn)).toString(), QString());
    // The last-answer column shows only the date part of the stored time.
    EXPECT_EQ(model.data(model.index(3, QuestionTableModel::LastAnsweredColumn)).toString(),
              QStringLiteral("2024-05-02"));

    struct Row {
        int column;
        Qt::SortOrder order;
        std::vector<int> numbers;
    };
    // Three wrong, then two, then one: the newer wrong answer first (5 before 3); never answered last.
    for (const Row& r :
         {Row{QuestionTableModel::RecentColumn, Qt::AscendingOrder, {6, 4, 5, 3, 1, 2}},
          Row{QuestionTableModel::RecentColumn, Qt::DescendingOrder, {2, 1, 3, 5, 4, 6}},
          Row{QuestionTableModel::LastAnsweredColumn, Qt::AscendingOrder, {2, 1, 4, 5, 3, 6}},
          Row{QuestionTableModel::LastAnsweredColumn, Qt::DescendingOrder, {6, 3, 5, 4, 1, 2}}}) {
        model.sort(r.column, r.order);
        EXPECT_EQ(Order(model), r.numbers)
            << "column " << r.column << (r.order ? " descending" : " ascending");
    }
}

// Which questions "苦手な問題を練習" takes: the most wrong answers among the last results first; ties by
// the lower correct rate, then the fewer asks, then quiz order; none without a wrong answer.
TEST(ProgressFigures, WeakestQuestionsFromTheLastResults) {
    // number, first line, correct, asked, digest, recent
    const std::vector<QuestionFigures> rows = {
        {1, {}, 5, 10, 0, QStringLiteral("RWRWR"), {}}, // 2 wrong, 50 %
        {2, {}, 1, 10, 0, QStringLiteral("RRRRR"), {}}, // none wrong
        {3, {}, 2, 8, 0, QStringLiteral("WW"), {}},     // 2 wrong, 25 %
        {4, {}, 0, 0, 0, QString(), {}},                // never answered
        {5, {}, 1, 4, 0, QStringLiteral("UW"), {}},     // 2 wrong, 25 %, fewer asks
        {6, {}, 3, 6, 0, QStringLiteral("UUUWR"), {}},  // 4 wrong
        {7, {}, 5, 10, 0, QStringLiteral("WRRRR"), {}}, // 1 wrong, 50 %
        {8, {}, 5, 10, 0, QStringLiteral("WRRRR"), {}}, // the same: quiz order
    };
    struct Case {
        int count;
        std::vector<int> indices;
    };
    // Results are 0-based indices into rows: with 10 allowed, 6 (four wrong) comes first, then the
    // two-wrong rows 5, 3 and 1 by rate and asks, then the one-wrong rows 7 and 8 in quiz order;
    // the count caps the list.
    for (const Case& c : {Case{10, {5, 4, 2, 0, 6, 7}}, Case{3, {5, 4, 2}}, Case{1, {5}}, Case{0, {}}})
        EXPECT_EQ(WeakestQuestions(rows, c.count), c.indices) << c.count;
    // Rows with no wrong answer, or never answered, are never picked.
    EXPECT_TRUE(WeakestQuestions({rows[1], rows[3]}, 10).empty());

    QString recent = QStringLiteral("RWRW");
    AddRecentResult(recent, AnswerResult::Unknown);
    AddRecentResult(recent, AnswerResult::Right);
    // "RWRW" plus U and R would be six letters, so the oldest R drops and five remain.
    EXPECT_EQ(recent, QStringLiteral("WRWUR")) << "the last five stay";
}

// The digest names the question by its content: moved within the quiz it is the same, changed in
// any text it is another.
TEST(ProgressFigures, DigestFollowsAMovedQuestionAndNotAChangedOne) {
    QuizQuestion question;
    question.m_strText = ToCp932(QStringLiteral("江戸幕府を開いたのは誰か。\n"));
    question.m_strChoice[0] = ToCp932(QStringLiteral("徳川家康"));
    question.m_strChoice[1] = ToCp932(QStringLiteral("織田信長"));
    question.m_nAnswers = 1;
    QuizQuestion other;
    other.m_strText = "other\n";
    std::vector<QuizQuestion> quiz = {other, question, other};
    std::vector<QuizQuestion> moved = {question, other, other};
    // The rows get different numbers, so the number cannot be part of the digest.
    moved[0].m_nNumber = 0;
    quiz[1].m_nNumber = 1;
    const qint64 digest = QuestionFiguresOf(quiz, {})[1].digest;
    EXPECT_EQ(QuestionFiguresOf(moved, {})[0].digest, digest);
    EXPECT_EQ(QuestionDigest(question), digest);

    struct Change {
        const char* what;
        std::function<void(QuizQuestion&)> apply;
    };
    const Change changes[] = {
        {"text", [](QuizQuestion& q) { q.m_strText += "?"; }},
        {"a choice", [](QuizQuestion& q) { q.m_strChoice[1] = ToCp932(QStringLiteral("豊臣秀吉")); }},
        {"choice order", [](QuizQuestion& q) { std::swap(q.m_strChoice[0], q.m_strChoice[1]); }},
        {"text moved into a choice",
         [](QuizQuestion& q) {
             // The text's last byte moves into a choice, keeping the bytes overall, so the digest
             // must still tell fields apart.
             q.m_strChoice[2] = q.m_strText.substr(q.m_strText.size() - 1);
             q.m_strText.pop_back();
         }},
        {"correct count", [](QuizQuestion& q) { q.m_nAnswers = 2; }},
    };
    for (const Change& change : changes) {
        // Each change is applied alone to a fresh copy, so every field is shown to count on its
        // own.
        QuizQuestion changed = question;
        change.apply(changed);
        EXPECT_NE(QuestionDigest(changed), digest) << change.what;
    }
}

} // namespace
