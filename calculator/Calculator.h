#pragma once

#include <cstdint>
#include <string>

// The calculator without its window: the display text, the pending operation with its left
// operand, and what each key does to them. The display text is the working register: every
// operation reads its operand from it and writes its result back as text. A failed operation
// (division by zero, a number beyond the range of a double, an empty display read as a number)
// shows "E"; then only "CL" or Backspace does anything, and they clear as usual.
class Calculator {
public:
    // A digit button (0 to 9).
    void Digit(int digit);
    // An operator button: 1 add, 2 subtract, 3 multiply, 4 divide.
    void Operator(std::int16_t op);
    // The "=" button.
    void Equals();
    // The "CL" button.
    void Clear();
    // A key pressed anywhere in the window, by its key code: 8 Backspace, 13 Enter, 96 to 105 the
    // numeric keypad's digits, 106 *, 107 +, 109 -, 111 / on the keypad; any other code is a key
    // that does nothing but leave the "operator just applied" mode.
    void KeyDown(std::int16_t keycode);

    std::string display = "0";
    std::int16_t pending_op = 0; // 0 none, 1 add, 2 subtract, 3 multiply, 4 divide
    double acc = 0;              // left operand of pending_op
    std::int16_t entry_mode = 0; // 0 initial or cleared, 1 operator or "=" just applied, 2 typing

private:
    bool sel();
    void AppendDigit(int digit);
    bool ReadDisplay(double& value);
    bool ShowNumber(double value);
    void ShowError();
    bool ShowsError() const;
};
