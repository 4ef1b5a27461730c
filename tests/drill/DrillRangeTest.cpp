/*
 * Table-driven tests for the pure rules behind the drill range dialog. They cover which mode the
 * dialog opens in, and how each mode sets up the start and end fields from the document's count
 * and drill size. They also cover how a typed start or end is pulled back within the other field
 * and the mode's limit, and what range OK hands back. Each test walks a case array and names the
 * failing case through SCOPED_TRACE or a streamed message, so one bad case does not hide the rest.
 */
#include "drill/DrillRange.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using DrillRange::Range;

// Mode numbers passed to every DrillRange call below: 0 is random, 1 is sequential.
constexpr int kRandom = 0;
constexpr int kSequential = 1;

// Only a document mode of exactly 1 reopens in sequential mode; 0, 2 and -1 all fall back to
// random.
TEST(DrillRange, OpensInSequentialModeOnlyAfterASequentialDrill) {
    const struct {
        int nDocMode, nMode;
    } cases[] = {{0, kRandom}, {1, kSequential}, {2, kRandom}, {-1, kRandom}};
    for (const auto& c : cases)
        EXPECT_EQ(DrillRange::OpeningMode(c.nDocMode), c.nMode) << c.nDocMode;
}

TEST(DrillRange, EachModeSetsTheFieldsUpFromTheDocument) {
    const struct Case {
        const char* name;
        int nMode, nCount, nDrillCount;
        // Expected values in the order nFromLower, nFromUpper, nFrom, bFromReadOnly, nToLower,
        // nToUpper, nTo. In random mode the start is fixed at 1 and read-only, and the end spans
        // 1..50. The end starts at the drill size clamped into that span, so 0 becomes 1 and 70
        // becomes 50, and the count is unused. In sequential mode both fields span 1..count and
        // the end starts at the count, with a count of 0 or below acting as 1.
        DrillRange::Fields fields;
    } cases[] = {
        {"random, first load", kRandom, 30, 50, {1, 1, 1, true, 1, 50, 50}},
        {"random after a drill stopped after 7", kRandom, 30, 7, {1, 1, 1, true, 1, 50, 7}},
        {"random after a drill stopped at once", kRandom, 30, 0, {1, 1, 1, true, 1, 50, 1}},
        {"random drill size above 50", kRandom, 80, 70, {1, 1, 1, true, 1, 50, 50}},
        {"random ignores the count", kRandom, 3, 20, {1, 1, 1, true, 1, 50, 20}},
        {"sequential", kSequential, 30, 7, {1, 30, 1, false, 1, 30, 30}},
        {"sequential of 80", kSequential, 80, 50, {1, 80, 1, false, 1, 80, 80}},
        {"sequential of one", kSequential, 1, 50, {1, 1, 1, false, 1, 1, 1}},
        {"sequential of none", kSequential, 0, 50, {1, 1, 1, false, 1, 1, 1}},
        {"sequential with a negative count", kSequential, -4, 50, {1, 1, 1, false, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrillRange::Fields f = DrillRange::FieldsForMode(c.nMode, c.nCount, c.nDrillCount);
        EXPECT_EQ(f.nFromLower, c.fields.nFromLower);
        EXPECT_EQ(f.nFromUpper, c.fields.nFromUpper);
        EXPECT_EQ(f.nFrom, c.fields.nFrom);
        EXPECT_EQ(f.bFromReadOnly, c.fields.bFromReadOnly);
        EXPECT_EQ(f.nToLower, c.fields.nToLower);
        EXPECT_EQ(f.nToUpper, c.fields.nToUpper);
        EXPECT_EQ(f.nTo, c.fields.nTo);
    }
}

// The start is first lowered to the end when there is one, then raised to 1, so an end below 1
// yields 1: {5, -2} goes 5, then -2, then 1. With no end only the floor applies, so INT_MAX stays.
TEST(DrillRange, StartComesDownToTheEndThenUpTo1) {
    const struct Case {
        int nStart;
        std::optional<int> nEnd;
        int nRuled;
    } cases[] = {
        {5, 20, 5}, {25, 20, 20},     {20, 20, 20},      {0, 20, 1},   {-3, 20, 1},
        {0, 0, 1},  {5, -2, 1},       {INT_MAX, 30, 30}, {45, {}, 45}, {INT_MAX, {}, INT_MAX},
        {0, {}, 1}, {INT_MIN, {}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrillRange::StartRule(c.nStart, c.nEnd), c.nRuled)
            << c.nStart << " against " << (c.nEnd ? std::to_string(*c.nEnd) : "no end");
    }
}

// The end is raised to the start, then lowered to the mode's limit. That limit is the count in
// sequential mode and 50 in random mode whatever the count. Because the limit comes last, end 40
// with start 45 and count 30 gives 30, not 45. With a count of 0 or -4, end 5 and start 1 come out
// as 1.
TEST(DrillRange, EndGoesUpToTheStartThenDownToTheModesLimit) {
    const struct Case {
        int nEnd;
        std::optional<int> nStart;
        int nMode, nCount;
        int nRuled;
    } cases[] = {
        {17, 4, kSequential, 30, 17},
        {5, 10, kSequential, 30, 10},
        {-4, 3, kSequential, 30, 3},
        {40, 1, kSequential, 30, 30},
        {40, 45, kSequential, 30, 30}, // the limit wins over a start beyond it
        {INT_MAX, 1, kSequential, 30, 30},
        {1, {}, kSequential, 30, 1},
        {-4, {}, kSequential, 30, -4}, // without a start nothing raises it
        {5, 1, kSequential, 0, 1},
        {5, 1, kSequential, -4, 1},
        {70, 1, kRandom, 30, 50},
        {70, 1, kRandom, 80, 50},
        {40, 1, kRandom, 30, 40}, // a random drill may ask more than the count
        {0, 1, kRandom, 30, 1},
        {INT_MAX, {}, kRandom, 30, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DrillRange::EndRule(c.nEnd, c.nStart, c.nMode, c.nCount), c.nRuled)
            << c.nEnd << " against " << (c.nStart ? std::to_string(*c.nStart) : "no start") << ", mode "
            << c.nMode << ", count " << c.nCount;
    }
}

// These rows mirror the nFrom and nTo of the FieldsForMode cases, since the opening range is what
// the fields open with.
TEST(DrillRange, OkOnTheOpeningValuesHandsBackTheFieldsAsShown) {
    const struct Case {
        const char* name;
        int nMode, nCount, nDrillCount;
        Range range;
    } cases[] = {
        {"first load of a 30-question quiz", kRandom, 30, 50, {1, 50}},
        {"after a sequential drill", kSequential, 30, 50, {1, 30}},
        {"after a drill stopped after 7 answers", kRandom, 30, 7, {1, 7}},
        {"after a drill stopped at the first question", kRandom, 30, 0, {1, 1}},
        {"drill size above 50", kRandom, 80, 70, {1, 50}},
        {"sequential on a file whose count is 0", kSequential, 0, 50, {1, 1}},
        {"sequential on a file whose count is negative", kSequential, -4, 50, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Range range = DrillRange::OpeningRange(c.nMode, c.nCount, c.nDrillCount);
        EXPECT_EQ(range.nFrom, c.range.nFrom);
        EXPECT_EQ(range.nTo, c.range.nTo);
    }
}

// The unsigned start read at OK passes only within 0..50 inclusive; a start of 0 passes here, and
// RangeAtOk then raises it to 1.
TEST(DrillRange, OkTakesAStartFrom0To50) {
    const struct {
        std::uint32_t nFrom;
        bool bAccepted;
    } cases[] = {{0, true}, {1, true}, {50, true}, {51, false}, {60, false}, {UINT32_MAX, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DrillRange::StartAccepted(c.nFrom), c.bAccepted) << c.nFrom;
}

// The fields may disagree at OK when the learner emptied one while typing the other; the range
// handed back starts at 1 or above, ends within the mode's limit, and never starts after its end.
TEST(DrillRange, OkHandsBackARangeWithinTheLimitsWhateverTheFieldsHold) {
    const struct Case {
        const char* name;
        std::uint32_t nFrom, nTo;
        int nMode, nCount;
        Range range;
    } cases[] = {
        {"a sequential range", 3, 5, kSequential, 30, {3, 5}},
        {"start 50 of an 80-question quiz", 50, 80, kSequential, 80, {50, 80}},
        {"start above the end", 45, 33, kSequential, 33, {33, 33}},
        {"start above the count, end above it", 40, 50, kSequential, 33, {33, 33}},
        {"start above the end within the count", 20, 9, kSequential, 33, {20, 20}},
        {"start and end 0", 0, 0, kSequential, 33, {1, 1}},
        {"start 0", 0, 30, kSequential, 33, {1, 30}},
        {"end beyond 32 bits held at the largest", 1, UINT32_MAX, kSequential, 30, {1, 30}},
        {"end beyond the int range", 1, 3000000000u, kRandom, 30, {1, 50}},
        {"random end above 50", 1, 70, kRandom, 30, {1, 50}},
        {"random, the start read-only at 1", 1, 20, kRandom, 30, {1, 20}},
        {"sequential on no questions", 1, 1, kSequential, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With start 45, end 33 and count 33 the result is 33..33, because the start comes down to
        // the end. With start 20 and end 9 it is 20..20, because the end rises to the start. With
        // start 40 and end 50 it is 33..33, because both are held to the count. Unsigned ends past
        // the int range are not read as negative: they still come down to the mode's limit of 30
        // or 50.
        const Range range = DrillRange::RangeAtOk(c.nFrom, c.nTo, c.nMode, c.nCount);
        EXPECT_EQ(range.nFrom, c.range.nFrom);
        EXPECT_EQ(range.nTo, c.range.nTo);
    }
}

} // namespace
