// The entry points of libkepiro_print.so, handed out to the program that loads it.
#include "print/PrintLayout.h"
#include "print/PrintModule.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Only the whole document can be chosen: selection, page range and current page are switched off.
// A cancelled dialog prints nothing.
void PrintAnswer(QWidget* owner, const QuizQuestion& question) {
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintAnswerPage(printer, question);
}

} // namespace

// The table is a function-local static, built on the first call, so the returned pointer stays
// valid for every later call.
const PrintModuleEntries* KepiroPrintModule() {
    static const PrintModuleEntries entries{&PrintAnswer};
    return &entries;
}
