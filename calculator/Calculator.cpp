/*
 * A four-function calculator kept as the text of its display. Digits are added by rescanning that
 * text. An operator first applies any pending operation, then stores the displayed number in acc.
 * Equals finishes the pending operation. entry_mode 1 means the next digit starts a new number,
 * and 2 means a number is being typed. "E" marks an error, which the other entry points ignore
 * until Clear.
 */
#include "Calculator.h"

#include "NumberText.h"

#include <cmath>
#include <optional>

bool Calculator::ShowsError() const {
    return display == "E";
}

void Calculator::ShowError() {
    display = "E";
}

bool Calculator::ReadDisplay(double& value) {
    const std::optional<double> number = NumberText::ToNumber(display);
    if (!number) {
        ShowError();
        return false;
    }
    value = *number;
    return true;
}

bool Calculator::ShowNumber(double value) {
    if (!std::isfinite(value)) {
        ShowError();
        return false;
    }
    display = NumberText::ToText(value);
    return true;
}

// Applies pending_op (1 add, 2 subtract, 3 multiply, 4 divide) to acc and the displayed number and
// shows the result. It returns true when nothing is pending. Dividing by zero or a non-finite
// result shows E and returns false.
bool Calculator::sel() {
    if (pending_op == 0)
        return true;
    double x = 0;
    if (!ReadDisplay(x))
        return false;
    switch (pending_op) {
    case 1:
        return ShowNumber(acc + x);
    case 2:
        return ShowNumber(acc - x);
    case 3:
        return ShowNumber(acc * x);
    case 4:
        if (x == 0) {
            ShowError();
            return false;
        }
        return ShowNumber(acc / x);
    }
    return true;
}

// The display, a blank and the digit, read back with the lenient scan: "0" and 5 give 5, "12"
// and 5 give 125, and after the exponent form the digit joins the exponent.
void Calculator::AppendDigit(int digit) {
    const std::string joined = display + NumberText::ToTextWithSignBlank(digit);
    const std::optional<double> number = NumberText::ScanNumber(joined);
    if (!number) {
        ShowError();
        return;
    }
    ShowNumber(*number);
}

void Calculator::Digit(int digit) {
    if (ShowsError())
        return;
    if (entry_mode == 1) {
        display.clear();
        entry_mode = 2;
    }
    AppendDigit(digit);
}

void Calculator::Operator(std::int16_t op) {
    if (ShowsError())
        return;
    if (!sel())
        return;
    // After sel the display holds any pending result, so 3 + 4 followed by × leaves 7 in acc.
    if (!ReadDisplay(acc))
        return;
    pending_op = op;
    entry_mode = 1;
}

void Calculator::Equals() {
    // Only runs after a number has been typed since the last operator, so pressing = again does
    // nothing.
    if (ShowsError() || entry_mode != 2)
        return;
    if (!sel())
        return;
    entry_mode = 1;
    pending_op = 0;
    ReadDisplay(acc);
}

void Calculator::Clear() {
    display = "0";
    pending_op = 0;
    entry_mode = 0;
}

void Calculator::KeyDown(std::int16_t keycode) {
    if (ShowsError()) {
        if (keycode == 8)
            Clear();
        return;
    }
    if (entry_mode == 1) {
        display.clear();
        entry_mode = 2;
    }
    switch (keycode) {
    case 8:
        Clear();
        break;
    case 13:
        Equals();
        break;
    case 106:
        Operator(3);
        break;
    case 107:
        Operator(1);
        break;
    case 109:
        Operator(2);
        break;
    case 111:
        Operator(4);
        break;
    default:
        // Keypad codes 96 to 105 give digits 0 to 9, for example 101 gives 5.
        if (keycode >= 96 && keycode <= 105)
            AppendDigit(keycode - 96);
        break;
    }
}
