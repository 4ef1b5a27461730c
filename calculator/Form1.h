#pragma once

#include "Calculator.h"

#include <QMainWindow>
#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QPushButton;

// The calculator's only window: its buttons and keys go to the calculator, and Label1 shows the
// calculator's display after each of them.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);

    void Command1_Click(std::int16_t index); // digit buttons, the index is the digit
    void Command2_Click();                   // +
    void Command3_Click();                   // -
    void Command4_Click();                   // =
    void Command5_Click();                   // *
    void Command6_Click();                   // /
    void Command7_Click();                   // CL
    void d_close_Click();
    void Form_KeyDown(std::int16_t keycode, std::int16_t shift);

    QLabel* Label1;
    std::array<QPushButton*, 10> Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
    QAction* d_close;

    Calculator calculator;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDisplay();
};
