/*
 * Loads the printing module on first use and calls its print entry point. Where the module or its
 * entry table cannot be had, it warns over the owner with the loader's error text.
 */
#include "print/PrintModule.h"

#include "platform/core/Module.h"

#include <QMessageBox>

namespace PrintModule {

void PrintAnswer(QWidget* owner, const QuizQuestion& question) {
    const auto* print = ModuleEntries<PrintModuleEntries>("kepiro_print", "KepiroPrintModule");
    if (!print) {
        QMessageBox::warning(
            owner, QStringLiteral("KEPIRO"),
            QStringLiteral("印刷できません。\n%1").arg(QString::fromLocal8Bit(ModuleError())));
        return;
    }
    print->printAnswer(owner, question);
}

} // namespace PrintModule
