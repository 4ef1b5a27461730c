/*
 * Shows the Form1 window and drives it the way a user would, with mouse clicks on its buttons and
 * key clicks on its native window, then reads the text of Label1. The fixture shows the form and
 * waits until it is exposed before each test. Its Press maps a step word to a button click, or to
 * a key sent with or without the keypad modifier. The tests check the fixed layout and menu, that
 * Close hides the window, that keys still reach a focused button, and that KeySequence rows
 * replayed through the window give the expected displays.
 */
#include "Form1.h"

#include "KeySequence.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        // Keys are sent to windowHandle(), so the form must be shown and exposed before the first
        // Press.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Presses a key on the form's window, the way the window system delivers it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form.windowHandle(), key, modifiers);
    }

    // One step: a button caption ("7", "+", "CL"), a numeric-keypad key ("k7", "k+", "Enter"), a
    // main-keyboard digit ("m5"), "Ret" (the main Enter), "BS" (Backspace) or "NumLock".
    void Press(const std::string& step) {
        // gtest builds a new fixture for each test, so these maps point at the current form's
        // buttons. Digits use the Command1 array, indexed by the digit itself.
        const std::map<std::string, QPushButton*> buttons = {
            {"+", form.Command2}, {"-", form.Command3}, {"=", form.Command4},
            {"*", form.Command5}, {"/", form.Command6}, {"CL", form.Command7},
        };
        const std::map<std::string, Qt::Key> keys = {
            {"Enter", Qt::Key_Enter},     {"Ret", Qt::Key_Return}, {"BS", Qt::Key_Backspace},
            {"NumLock", Qt::Key_NumLock}, {"k+", Qt::Key_Plus},    {"k-", Qt::Key_Minus},
            {"k*", Qt::Key_Asterisk},     {"k/", Qt::Key_Slash},
        };
        // The order of the checks matters. Plain digits go first, then the operator and CL
        // buttons, then the k and m digit forms, then named keys. "Enter" and the remaining k
        // words ("k+", "k*") carry KeypadModifier, while "Ret", "BS" and "NumLock" do not. So "k5"
        // and "m5" send the same Qt::Key_5 and differ only by the modifier.
        if (step.size() == 1 && std::isdigit(step[0]))
            QTest::mouseClick(form.Command1[step[0] - '0'], Qt::LeftButton);
        else if (buttons.count(step))
            QTest::mouseClick(buttons.at(step), Qt::LeftButton);
        else if (step.size() == 2 && step[0] == 'k' && std::isdigit(step[1]))
            Key(Qt::Key(Qt::Key_0 + step[1] - '0'), Qt::KeypadModifier);
        else if (step.size() == 2 && step[0] == 'm' && std::isdigit(step[1]))
            Key(Qt::Key(Qt::Key_0 + step[1] - '0'));
        else if (step == "Enter" || step.starts_with("k"))
            Key(keys.at(step), Qt::KeypadModifier);
        else
            Key(keys.at(step));
    }

    // Reads the label itself, so the tests check what the window shows rather than the
    // calculator's display field.
    std::string Display() const { return form.Label1->text().toStdString(); }

    Form1 form;
};

TEST_F(Form1Test, ShowsTheFormWithItsKeypadOnTheTwipGrid) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("簡易電卓"));
    // The form cannot be resized: it has no maximize button, and its minimum and maximum sizes are
    // equal.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.centralWidget()->size(), QSize(173, 179));
    EXPECT_EQ(form.Label1->geometry(), QRect(24, 16, 121, 17));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("0"));
    // Nothing of the widest display is cut off, exponent included.
    EXPECT_LE(QFontMetrics(form.Label1->font()).horizontalAdvance(QStringLiteral("-1.79769313486232E+308")),
              form.Label1->width());

    // Every button is 25 by 25 pixels on a 32-pixel pitch, four columns from left 16 and four rows
    // from top 48.
    const struct {
        QPushButton* button;
        const char* caption;
        int left, top;
    } keypad[] = {
        {form.Command1[7], "7", 16, 48},  {form.Command1[8], "8", 48, 48},  {form.Command1[9], "9", 80, 48},
        {form.Command6, "/", 112, 48},    {form.Command1[4], "4", 16, 80},  {form.Command1[5], "5", 48, 80},
        {form.Command1[6], "6", 80, 80},  {form.Command5, "*", 112, 80},    {form.Command1[1], "1", 16, 112},
        {form.Command1[2], "2", 48, 112}, {form.Command1[3], "3", 80, 112}, {form.Command2, "+", 112, 112},
        {form.Command1[0], "0", 16, 144}, {form.Command7, "CL", 48, 144},   {form.Command4, "=", 80, 144},
        {form.Command3, "-", 112, 144},
    };
    for (const auto& key : keypad) {
        EXPECT_EQ(key.button->text(), QString::fromLatin1(key.caption));
        EXPECT_EQ(key.button->geometry(), QRect(key.left, key.top, 25, 25)) << key.caption;
    }

    const QList<QAction*> menu = form.menuBar()->actions();
    // The menu bar holds exactly one action, the close action, with no submenu.
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0], form.d_close);
    EXPECT_EQ(menu[0]->text(), QStringLiteral("閉じる"));
}

TEST_F(Form1Test, CloseMenuClosesTheWindow) {
    // Triggering the action directly checks its connection without opening the menu.
    form.d_close->trigger();
    EXPECT_FALSE(form.isVisible());
}

// Keys go to the form first and then on to the focused control: in mode 1 a Space on a focused
// digit button empties the display and then clicks the button.
TEST_F(Form1Test, KeyStillReachesTheFocusedControl) {
    Press("4");
    Press("+");
    // hasFocus is true only while the window is active, so the window is activated first and the
    // wait gives the window system up to 2000 ms.
    form.activateWindow();
    form.Command1[3]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Command1[3]->hasFocus(); }, 2000));
    // One click signal and a display of "3" show that the Space reached the button after the form
    // had emptied the display. entry_mode 2 matches the state after "5 + 3" in the calculator's
    // table.
    QSignalSpy clicked(form.Command1[3], &QPushButton::clicked);
    Key(Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(Display(), "3");
    EXPECT_EQ(form.calculator.entry_mode, 2);
}

// The window's buttons and keys reach the calculator as the right steps and key codes, and the
// display shows the calculator's text after each of them; what the steps do is CalculatorTest's.
class Form1Sequence : public Form1Test, public ::testing::WithParamInterface<KeySequence> {};

TEST_P(Form1Sequence, ShowsTheExpectedDisplayAfterEachStep) {
    const std::vector<std::string> steps = Words(GetParam().steps);
    const std::vector<std::string> displays = Words(GetParam().displays);
    // A row whose steps and displays differ in count is a broken table, so the test stops before
    // indexing past the shorter list.
    ASSERT_EQ(steps.size(), displays.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Press(steps[i]);
        EXPECT_EQ(Display(), ExpectedDisplay(displays[i])) << "after step " << i + 1 << " " << steps[i];
    }
}

// These rows check which button or key each step arrives as. This includes "Ret", which has no
// equivalent in the calculator's rows.
const KeySequence sequences[] = {
    {"DigitButtons", "1 2 3 4 5 6 7 8 9 0",
     "1 12 123 1234 12345 123456 1234567 12345678 123456789 1234567890"},
    {"OperatorButtons", "9 + 3 - 2 * 4 / 8 = CL", "9 9 3 12 2 10 4 40 8 5 0"},
    {"KeypadDigits", "k1 k2 k3 k4 k5 k6 k7 k8 k9 k0",
     "1 12 123 1234 12345 123456 1234567 12345678 123456789 1234567890"},
    {"KeypadOperatorsAndEnter", "k8 k- k3 k* k2 k/ k5 k+ k1 Enter", "8 8 3 5 2 10 5 2 1 3"},
    {"MainEnterIsEquals", "k9 k- k4 Ret", "9 9 4 5"},
    {"BackspaceClears", "k7 BS 5 + BS 3 =", "7 0 5 5 0 3 3"},
    {"MainKeyboardDigitsDoNothing", "4 m5 + NumLock k5 =", "4 4 4 _ 5 9"},
    {"DivisionByZeroShowsEUntilBackspace", "5 / 0 = k3 BS", "5 5 0 E E 0"},
};

INSTANTIATE_TEST_SUITE_P(Window, Form1Sequence, ::testing::ValuesIn(sequences),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
