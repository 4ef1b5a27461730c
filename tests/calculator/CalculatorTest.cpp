/*
 * Drives a Calculator directly and checks its display text and its pending_op, acc and entry_mode
 * fields. Press turns one step word into one call: Digit, Operator with a code from 1 to 4,
 * Equals, Clear, or KeyDown with a numeric key code. PressAll feeds Press the blank-separated
 * words of a string. One test walks a table of single steps from three starting states. A
 * parameterized suite replays whole KeySequence rows and compares the display after every step,
 * with "_" standing for the empty display.
 */
#include "Calculator.h"

#include "KeySequence.h"

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// One step: a button caption ("7", "+", "CL"), or a key by the code the window hands on: a
// numeric-keypad key ("k7", "k+", "Enter"), "BS" (Backspace), a main-keyboard digit ("m5") or
// "NumLock".
void Press(Calculator& calculator, const std::string& step) {
    // These codes are the values pending_op holds afterwards: "" then "*" leaves pending_op 3 in
    // the state table below.
    const std::map<std::string, std::int16_t> operators = {{"+", 1}, {"-", 2}, {"*", 3}, {"/", 4}};
    // An unknown step word reaches keys.at and throws std::out_of_range, so a misspelt step in a
    // table fails the test instead of being skipped.
    const std::map<std::string, std::int16_t> keys = {
        {"BS", 8}, {"Enter", 13}, {"k*", 106}, {"k+", 107}, {"k-", 109}, {"k/", 111}, {"NumLock", 144},
    };
    // The order of the checks matters. Single digits are caught first, then the two-letter k and m
    // forms, and anything left is looked up as a key. "k7" becomes KeyDown(96 + 7) = KeyDown(103),
    // and "m5" becomes KeyDown(48 + 5) = KeyDown(53).
    if (step.size() == 1 && std::isdigit(step[0]))
        calculator.Digit(step[0] - '0');
    else if (operators.count(step))
        calculator.Operator(operators.at(step));
    else if (step == "=")
        calculator.Equals();
    else if (step == "CL")
        calculator.Clear();
    else if (step.size() == 2 && step[0] == 'k' && std::isdigit(step[1]))
        calculator.KeyDown(96 + (step[1] - '0'));
    else if (step.size() == 2 && step[0] == 'm' && std::isdigit(step[1]))
        calculator.KeyDown(48 + (step[1] - '0'));
    else
        calculator.KeyDown(keys.at(step));
}

void PressAll(Calculator& calculator, const std::string& steps) {
    // Words splits on blanks, so an empty string presses nothing and leaves the calculator as
    // constructed.
    for (const std::string& step : Words(steps))
        Press(calculator, step);
}

TEST(Calculator, StartsWithZeroAndNothingPending) {
    Calculator calculator;
    EXPECT_EQ(calculator.display, "0");
    EXPECT_EQ(calculator.pending_op, 0);
    EXPECT_EQ(calculator.acc, 0);
    EXPECT_EQ(calculator.entry_mode, 0);
}

TEST(Calculator, ClearKeepsTheAccumulatorButDropsThePendingOperation) {
    Calculator calculator;
    // After "5 + 3" the 5 sits in acc. CL resets the display, the mode and the operation, but acc
    // stays 5.
    PressAll(calculator, "5 + 3 CL");
    EXPECT_EQ(calculator.acc, 5);
    EXPECT_EQ(calculator.pending_op, 0);
    EXPECT_EQ(calculator.entry_mode, 0);
    // With nothing pending, the next operator takes the display as the accumulator.
    PressAll(calculator, "4 +");
    EXPECT_EQ(calculator.display, "4");
    EXPECT_EQ(calculator.acc, 4);
    EXPECT_EQ(calculator.pending_op, 1);
}

// What each kind of step does in each entry mode: mode 0 fresh, mode 1 after "5 +", mode 2 after
// "5 + 3". A key press in mode 1 empties the display before the key is looked at.
TEST(Calculator, StepsMoveBetweenEntryModesAsTheStateTableSays) {
    // Each row gives the state after pressing `before` and then `step`. acc is compared as a
    // double with EXPECT_EQ, so the rows hold only whole numbers, which doubles represent exactly.
    const struct Case {
        const char* before;
        const char* step;
        const char* display;
        std::int16_t entry_mode;
        std::int16_t pending_op;
        double acc;
    } cases[] = {
        {"", "4", "4", 0, 0, 0},          {"", "*", "0", 1, 3, 0},          {"", "=", "0", 0, 0, 0},
        {"", "CL", "0", 0, 0, 0},         {"", "BS", "0", 0, 0, 0},         {"", "m5", "0", 0, 0, 0},
        {"5 +", "4", "4", 2, 1, 5},       {"5 +", "k4", "4", 2, 1, 5},      {"5 +", "*", "10", 1, 3, 10},
        {"5 +", "=", "5", 1, 1, 5},       {"5 +", "CL", "0", 0, 0, 5},      {"5 +", "BS", "0", 0, 0, 5},
        {"5 +", "m5", "_", 2, 1, 5},      {"5 +", "NumLock", "_", 2, 1, 5}, {"5 + 3", "4", "34", 2, 1, 5},
        {"5 + 3", "*", "8", 1, 3, 8},     {"5 + 3", "k*", "8", 1, 3, 8},    {"5 + 3", "=", "8", 1, 0, 8},
        {"5 + 3", "Enter", "8", 1, 0, 8}, {"5 + 3", "CL", "0", 0, 0, 5},    {"5 + 3", "BS", "0", 0, 0, 5},
        {"5 + 3", "m5", "3", 2, 1, 5},
    };
    for (const Case& c : cases) {
        // One test runs every row, so the trace names the failing row, for example "5 +" then m5.
        SCOPED_TRACE(std::string("\"") + c.before + "\" then " + c.step);
        Calculator calculator;
        PressAll(calculator, c.before);
        Press(calculator, c.step);
        EXPECT_EQ(calculator.display, ExpectedDisplay(c.display));
        EXPECT_EQ(calculator.entry_mode, c.entry_mode);
        EXPECT_EQ(calculator.pending_op, c.pending_op);
        EXPECT_EQ(calculator.acc, c.acc);
    }
}

class CalculatorSequence : public ::testing::TestWithParam<KeySequence> {};

TEST_P(CalculatorSequence, ShowsTheExpectedDisplayAfterEachStep) {
    const std::vector<std::string> steps = Words(GetParam().steps);
    const std::vector<std::string> displays = Words(GetParam().displays);
    // A row with more steps than displays, or fewer, is a broken table, so the test stops before
    // indexing past the shorter list.
    ASSERT_EQ(steps.size(), displays.size());
    Calculator calculator;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Press(calculator, steps[i]);
        EXPECT_EQ(calculator.display, ExpectedDisplay(displays[i]))
            << "after step " << i + 1 << " " << steps[i];
    }
}

// The n-th display word is the text after the n-th step. In "5 + +" the second "+" adds the
// displayed 5 to the accumulated 5 and shows 10. In "3 * * *" each "*" squares the result: 9, 81,
// then 6561.
const KeySequence sequences[] = {
    {"ChainedAdditions", "1 2 + 3 = + 4 =", "1 12 12 3 15 15 4 19"},
    {"SecondPlusAddsTheDisplay", "5 + +", "5 5 10"},
    {"RepeatedOperatorAppliesItselfAgain", "3 * * * - -", "3 3 9 81 6561 0"},
    {"LeftToRight", "8 - 3 * 2 =", "8 8 3 5 2 10"},
    {"Division", "7 / 2 =", "7 7 2 3.5"},
    {"EqualsAfterOperatorOrTwiceDoesNothing", "6 + = = 1 = =", "6 6 6 6 1 7 7"},
    {"NegativeResultThenDigit", "3 - 8 = 2", "3 3 8 -5 2"},
    {"ResultsGoOnAsTheDisplayedText",
     "1 / 3 = * 3 =", "1 1 3 0.333333333333333 0.333333333333333 3 0.999999999999999"},
    {"SmallResultInExponentForm", "1 / 1 0 0 0 0 0 =", "1 1 1 10 100 1000 10000 100000 1E-05"},
    {"DigitsAfterClearReplaceTheZeroAndEqualsWaits", "5 + 3 CL 4 = + 1 =", "5 5 3 0 4 4 4 1 5"},
    {"SixteenthDigitGoesToExponentForm", "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 CL",
     "1 12 123 1234 12345 123456 1234567 12345678 123456789 1234567890 12345678901 123456789012 "
     "1234567890123 12345678901234 123456789012345 1.23456789012346E+15 1.23456789012346E+157 E 0"},
    {"KeypadOperatorsAndEnter", "k8 k- k3 k* k2 k/ k5 k+ k1 Enter", "8 8 3 5 2 10 5 2 1 3"},
    {"BackspaceClears", "k7 BS 5 + BS 3 =", "7 0 5 5 0 3 3"},
    {"MainKeyboardDigitsDoNothing", "4 m5 + NumLock k5 =", "4 4 4 _ 5 9"},
    {"DivisionByZeroShowsEUntilClear",
     "5 / 0 = 3 k3 + = k+ Enter CL 2 + 2 =", "5 5 0 E E E E E E E 0 2 2 2 4"},
    {"ZeroByZero", "/ 0 = BS", "0 0 E 0"},
    {"ResultOverflowShowsE", "1 0 * * * * * * * * * * k1 BS",
     "1 10 10 100 10000 100000000 1E+16 1E+32 1E+64 1E+128 1E+256 E E 0"},
    {"EmptyDisplayReadByEquals", "4 + m5 = 3 CL", "4 4 _ E E 0"},
    {"EmptyDisplayReadByKeypadOperator", "4 + k*", "4 4 E"},
    {"EmptyDisplayReadByEnterAfterEquals", "2 + 2 = Enter BS", "2 2 2 4 E 0"},
};

// The lambda names each instantiated test after the row's name, which must be a valid identifier,
// for example Keys/CalculatorSequence.ShowsTheExpectedDisplayAfterEachStep/Division.
INSTANTIATE_TEST_SUITE_P(Keys, CalculatorSequence, ::testing::ValuesIn(sequences),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
