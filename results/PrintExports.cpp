// The entry point of libkepiro_print.so, found by name when the program loads it.
#include "results/PrintLayout.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinter>

extern "C" void KepiroPrintAnswer(QWidget* owner, const QuizQuestion* question) {
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintAnswerPage(printer, *question);
}
