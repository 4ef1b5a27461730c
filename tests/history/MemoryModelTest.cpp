#include "history/MemoryModel.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

// The expected values below are worked out by hand from the FSRS-5 formulas and default weights
// (w0..w18 = 0.40255 1.18385 3.173 15.69105 7.1949 0.5345 1.4604 0.0046 1.54575 0.1192 1.01925
// 1.9395 0.11 0.29605 2.2698 0.2315 2.9898 0.51655 0.6621, DECAY -0.5, FACTOR 19/81), rounded to
// six figures; the comments give the arithmetic.

namespace {

using MemoryModel::Rating;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kT0 = 1'700'000'000;
constexpr double kTolerance = 1e-4;

// D0(4) = 7.1949 - e^(0.5345 * 3) + 1 = 7.1949 - 4.970398 + 1 = 3.224502, the target of the
// difficulty's mean reversion: D'' = 0.0046 * 3.224502 + 0.9954 * D'.

MemoryState State(double stability, double difficulty, std::int64_t lastReview = kT0) {
    return MemoryState{stability, difficulty, lastReview, 3};
}

TEST(MemoryModelTest, FirstAnswerSetsTheInitialStabilityAndDifficultyOfItsRating) {
    struct Case {
        Rating rating;
        double stability; // S0(G) = w[G-1]
        double difficulty;
    };
    const Case cases[] = {
        {Rating::Again, 0.40255, 7.1949},   // 7.1949 - e^0 + 1
        {Rating::Hard, 1.18385, 6.488305},  // 7.1949 - e^0.5345 (1.706595) + 1
        {Rating::Good, 3.173, 5.282434},    // 7.1949 - e^1.069 (2.912466) + 1
        {Rating::Easy, 15.69105, 3.224502}, // 7.1949 - e^1.6035 (4.970398) + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rating));
        const MemoryState state = MemoryModel::Review(MemoryState{}, c.rating, kT0);
        EXPECT_NEAR(state.stability, c.stability, kTolerance);
        EXPECT_NEAR(state.difficulty, c.difficulty, kTolerance);
        EXPECT_EQ(state.lastReview, kT0);
        EXPECT_EQ(state.reviews, 1);
    }

    // A quiz's right answer is Good, never Easy, since it may have been guessed; a wrong one is Again.
    const MemoryState right = MemoryModel::Review(MemoryState{}, true, kT0);
    EXPECT_NEAR(right.stability, 3.173, kTolerance);
    EXPECT_NEAR(right.difficulty, 5.282434, kTolerance);
    const MemoryState wrong = MemoryModel::Review(MemoryState{}, false, kT0);
    EXPECT_NEAR(wrong.stability, 0.40255, kTolerance);
    EXPECT_NEAR(wrong.difficulty, 7.1949, kTolerance);
}

TEST(MemoryModelTest, RetrievabilityFollowsThePowerForgettingCurve) {
    // R(t, S) = (1 + 19/81 * t / S)^-0.5 with S = 10 days.
    struct Case {
        std::int64_t elapsed;
        double retrievability;
    };
    const Case cases[] = {
        {0, 1.0},
        {-kDay, 1.0},          // a clock set back counts as no time at all
        {10 * kDay, 0.9},      // (1 + 19/81)^-0.5 = (100/81)^-0.5 = 9/10
        {30 * kDay, 0.766131}, // (1 + 57/81)^-0.5 = 9 / sqrt(138)
        {90 * kDay, 0.566947}, // (1 + 171/81)^-0.5 = 9 / sqrt(252)
    };
    const MemoryState state = State(10, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(MemoryModel::Retrievability(state, kT0 + c.elapsed), c.retrievability, 1e-6);
    }
    EXPECT_EQ(MemoryModel::Retrievability(MemoryState{}, kT0), 0.0);
}

TEST(MemoryModelTest, NextDueIsWhenRecallFallsToTheTarget) {
    // I(r, S) = S / (19/81) * (r^-2 - 1) days with S = 10.
    struct Case {
        double target;
        std::int64_t due;
    };
    const Case cases[] = {
        {0.9, kT0 + 10 * kDay}, // 81/19 * (100/81 - 1) * 10 = 10 days
        {0.8, kT0 + 2071895},   // 81/19 * 0.5625 * 10 = 23.980263 days = 2,071,894.7 s
        {0.95, kT0 + 397926},   // 81/19 * (1/0.9025 - 1) * 10 = 4.605628 days = 397,926.2 s
    };
    const MemoryState state = State(10, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::int64_t due = MemoryModel::NextDue(state, c.target);
        EXPECT_EQ(due, c.due);
        EXPECT_NEAR(MemoryModel::Retrievability(state, due), c.target, 1e-6);
    }
    // A question never answered is due at once.
    EXPECT_EQ(MemoryModel::NextDue(MemoryState{}, 0.9), 0);
}

TEST(MemoryModelTest, AnswerADayOrMoreLaterUpdatesStabilityAndDifficulty) {
    // S = 10, D = 5, answered 10 days later, at R = 0.9.
    // After a recall: S' = S * (e^w8 * (11 - D) * S^-w9 * (e^(w10 * (1 - R)) - 1) * penalty + 1)
    //   with e^1.54575 = 4.691489, 6, 10^-0.1192 = 0.759976, e^0.101925 - 1 = 0.107300:
    //   the product is 2.295426, times 0.2315 for Hard, times 2.9898 for Easy.
    // After a lapse: S' = min(w11 * D^-w12 * ((S + 1)^w13 - 1) * e^(w14 * (1 - R)), S / e^(w17 w18))
    //   = min(1.9395 * 0.837748 * (2.033782 - 1) * 1.254805, 10 / 1.407771)
    //   = min(2.107696, 7.103427).
    // Difficulty: D' = D - w6 (G - 3) (10 - D) / 9, then the mean reversion to 3.224502.
    struct Case {
        Rating rating;
        double stability;
        double difficulty;
    };
    const Case cases[] = {
        {Rating::Again, 2.107696, 6.607035}, // D' = 5 + 2.9208 * 5/9 = 6.622667
        {Rating::Hard, 15.313912, 5.799434}, // 10 * (2.295426 * 0.2315 + 1); D' = 5 + 1.4604 * 5/9
        {Rating::Good, 32.954264, 4.991833}, // 10 * (2.295426 + 1); D' = 5
        {Rating::Easy, 78.628658, 4.184232}, // 10 * (2.295426 * 2.9898 + 1); D' = 5 - 1.4604 * 5/9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rating));
        const MemoryState state = MemoryModel::Review(State(10, 5), c.rating, kT0 + 10 * kDay);
        EXPECT_NEAR(state.stability, c.stability, kTolerance);
        EXPECT_NEAR(state.difficulty, c.difficulty, kTolerance);
        EXPECT_EQ(state.lastReview, kT0 + 10 * kDay);
        EXPECT_EQ(state.reviews, 4);
    }

    // A lapse of a weak memory is held down by S / e^(w17 w18): S = 0.1, D = 1, a day later
    // R = (1 + 19/81 / 0.1)^-0.5 = 0.546711, and 1.9395 * 1 * (1.1^0.29605 - 1) * e^(2.2698 * 0.453289)
    // = 1.9395 * 0.0286184 * 2.797917 = 0.155300 is above 0.1 / 1.407771 = 0.0710343.
    const MemoryState lapse = MemoryModel::Review(State(0.1, 1), Rating::Again, kT0 + kDay);
    EXPECT_NEAR(lapse.stability, 0.0710343, 1e-6);
}

TEST(MemoryModelTest, AnswerWithinADayUsesTheShortTermFactor) {
    // After a first Good (S = 3.173, D = 5.282434): S' = S * e^(w17 * (G - 3 + w18)).
    const MemoryState first = MemoryModel::Review(MemoryState{}, Rating::Good, kT0);

    // Good an hour later: 3.173 * e^(0.51655 * 0.6621) = 3.173 * 1.407771 = 4.466858;
    // D = 0.0046 * 3.224502 + 0.9954 * 5.282434 = 5.272968.
    const MemoryState good = MemoryModel::Review(first, true, kT0 + 3600);
    EXPECT_NEAR(good.stability, 4.466858, kTolerance);
    EXPECT_NEAR(good.difficulty, 5.272968, kTolerance);

    // Again a second short of a day: 3.173 * e^(0.51655 * -1.3379) = 3.173 * 0.501029 = 1.589764;
    // D = 5.282434 + 2.9208 * 4.717566 / 9 = 6.813442, reverted: 6.796933.
    const MemoryState again = MemoryModel::Review(first, false, kT0 + kDay - 1);
    EXPECT_NEAR(again.stability, 1.589764, kTolerance);
    EXPECT_NEAR(again.difficulty, 6.796933, kTolerance);

    // Exactly a day later is a review of the long-term memory: R = (1 + 19/81 / 3.173)^-0.5 = 0.964968,
    // S' = 3.173 * (4.691489 * 5.717566 * 0.871414 * (e^(1.01925 * 0.035032) - 1) + 1)
    //    = 3.173 * (23.374731 * 0.0363518 + 1) = 5.869142.
    const MemoryState nextDay = MemoryModel::Review(first, true, kT0 + kDay);
    EXPECT_NEAR(nextDay.stability, 5.869142, kTolerance);

    // An answer dated before the last one (a clock set back) counts as given at the same moment.
    const MemoryState earlier = MemoryModel::Review(first, true, kT0 - 3 * kDay);
    EXPECT_NEAR(earlier.stability, 4.466858, kTolerance);
    EXPECT_EQ(earlier.lastReview, kT0);
}

TEST(MemoryModelTest, FoldAppliesAQuestionsAnswersInTurn) {
    // Wrong, then right two days later: S = 0.40255, D = 7.1949, R = (1 + 19/81 * 4.968327)^-0.5
    // = 2.165410^-0.5 = 0.679563; S' = 0.40255 * (4.691489 * 3.8051 * 0.40255^-0.1192 (1.114565)
    // * (e^(1.01925 * 0.320437) - 1 = 0.386254) + 1) = 3.496227; D = 0.0046 * 3.224502 + 0.9954 * 7.1949.
    const MemoryModel::Answer relearnt[] = {{kT0, false}, {kT0 + 2 * kDay, true}};
    const MemoryState a = MemoryModel::Fold(relearnt);
    EXPECT_NEAR(a.stability, 3.496227, kTolerance);
    EXPECT_NEAR(a.difficulty, 7.176636, kTolerance);
    EXPECT_EQ(a.lastReview, kT0 + 2 * kDay);
    EXPECT_EQ(a.reviews, 2);

    // Right, right 3 days later, wrong 10 days after that.
    // Day 3: R = (1 + 19/81 * 0.945477)^-0.5 = 0.904698; S = 3.173 * (4.691489 * 5.717566 * 0.871414
    //   * (e^(1.01925 * 0.095302) - 1 = 0.102011) + 1) = 10.738926; D = 5.272968.
    // Day 13: R = (1 + 19/81 * 0.931192)^-0.5 = 0.905941; S = min(1.9395 * 5.272968^-0.11 (0.832864)
    //   * (11.738926^0.29605 - 1 = 1.073306) * e^(2.2698 * 0.094059) (1.237996), 10.738926 / 1.407771)
    //   = 2.146381; D = 0.0046 * 3.224502 + 0.9954 * (5.272968 + 2.9208 * 4.727032 / 9 = 6.807047)
    //   = 6.790568.
    const MemoryModel::Answer lapsed[] = {{kT0, true}, {kT0 + 3 * kDay, true}, {kT0 + 13 * kDay, false}};
    const MemoryState b = MemoryModel::Fold(lapsed);
    EXPECT_NEAR(b.stability, 2.146381, kTolerance);
    EXPECT_NEAR(b.difficulty, 6.790568, kTolerance);
    EXPECT_EQ(b.reviews, 3);

    EXPECT_EQ(MemoryModel::Fold({}).reviews, 0);
}

TEST(MemoryModelTest, StabilityOrdersTheRatingsAndDifficultyStaysInRange) {
    // Over a grid of memories and delays: Easy > Good > Hard > the old stability >= Again, and the
    // difficulty stays within [1, 10] however long a run of one rating goes on.
    for (const double stability : {0.1, 1.0, 10.0, 100.0}) {
        for (const double difficulty : {1.0, 5.0, 10.0}) {
            for (const std::int64_t days : {1, 5, 30, 365}) {
                SCOPED_TRACE(testing::Message()
                             << "S " << stability << " D " << difficulty << " days " << days);
                const MemoryState before = State(stability, difficulty);
                const std::int64_t at = kT0 + days * kDay;
                const double again = MemoryModel::Review(before, Rating::Again, at).stability;
                const double hard = MemoryModel::Review(before, Rating::Hard, at).stability;
                const double good = MemoryModel::Review(before, Rating::Good, at).stability;
                const double easy = MemoryModel::Review(before, Rating::Easy, at).stability;
                EXPECT_GT(easy, good);
                EXPECT_GT(good, hard);
                EXPECT_GT(hard, stability);
                EXPECT_LE(again, stability);
                EXPECT_GT(again, 0);
            }
        }
    }
    for (const Rating rating : {Rating::Again, Rating::Easy}) {
        MemoryState state;
        for (int i = 0; i < 50; ++i) {
            state = MemoryModel::Review(state, rating, kT0 + i * kDay);
            ASSERT_GE(state.difficulty, 1.0);
            ASSERT_LE(state.difficulty, 10.0);
        }
    }
}

TEST(MemoryModelTest, StatesFoldEachQuestionsAnswersInTimeOrder) {
    // Three questions, their answers mixed and out of time order. Question 7 has two answers at
    // the same moment, taken in the order given.
    const std::vector<MemoryModel::QuestionAnswer> answers = {
        {5, kT0 + 9 * kDay, true},   {7, kT0 + 2 * kDay, false}, {-3, kT0 + 4 * kDay, true}, {5, kT0, false},
        {7, kT0 + 2 * kDay, true},   {5, kT0 + 2 * kDay, true},  {-3, kT0 + kDay, false},    {7, kT0, true},
        {5, kT0 + 30 * kDay, false},
    };
    const auto states = MemoryModel::States(answers);
    ASSERT_EQ(states.size(), 3u);

    struct Expected {
        std::int64_t question;
        std::vector<MemoryModel::Answer> inOrder;
    };
    const Expected expected[] = {
        {5, {{kT0, false}, {kT0 + 2 * kDay, true}, {kT0 + 9 * kDay, true}, {kT0 + 30 * kDay, false}}},
        {7, {{kT0, true}, {kT0 + 2 * kDay, false}, {kT0 + 2 * kDay, true}}},
        {-3, {{kT0 + kDay, false}, {kT0 + 4 * kDay, true}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.question);
        ASSERT_EQ(states.count(e.question), 1u);
        const MemoryState got = states.at(e.question);
        const MemoryState want = MemoryModel::Fold(e.inOrder);
        EXPECT_DOUBLE_EQ(got.stability, want.stability);
        EXPECT_DOUBLE_EQ(got.difficulty, want.difficulty);
        EXPECT_EQ(got.lastReview, want.lastReview);
        EXPECT_EQ(got.reviews, want.reviews);
    }
    // The order of same-time answers matters: wrong-then-right is not right-then-wrong.
    const MemoryModel::Answer swapped[] = {{kT0, true}, {kT0 + 2 * kDay, true}, {kT0 + 2 * kDay, false}};
    EXPECT_NE(states.at(7).stability, MemoryModel::Fold(swapped).stability);

    EXPECT_TRUE(MemoryModel::States({}).empty());
}

} // namespace
