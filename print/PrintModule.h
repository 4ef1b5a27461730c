#pragma once

struct QuizQuestion;
class QWidget;

// Printing lives in the module libkepiro_print.so with Qt Print Support, loaded when a learner
// first prints: most runs of the program never print, and the first window shows without it.
namespace PrintModule {

// Asks for a printer with the print dialog over `owner` and prints the question's answer page on
// it. Where the module cannot be loaded, a message over `owner` says so and nothing is printed.
void PrintAnswer(QWidget* owner, const QuizQuestion& question);

} // namespace PrintModule

// The module's entry points (platform/core/Module.h).
struct PrintModuleEntries {
    void (*printAnswer)(QWidget* owner, const QuizQuestion& question);
};
extern "C" const PrintModuleEntries* KepiroPrintModule();
