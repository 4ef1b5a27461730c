/*
 * Looks up KepiroPrintAnswer in the kepiro_print module on each call and passes it the question;
 * when the lookup fails, a warning box shows ModuleError's text instead.
 */
#include "results/PrintModule.h"

#include "platform/core/Module.h"

#include <QMessageBox>

namespace PrintModule {

void PrintAnswer(QWidget* owner, const QuizQuestion& question) {
    const auto print = reinterpret_cast<void (*)(QWidget*, const QuizQuestion*)>(
        ModuleSymbol("kepiro_print", "KepiroPrintAnswer"));
    if (!print) {
        QMessageBox::warning(owner, QStringLiteral("KEPIRO"),
                             QStringLiteral("印刷できません。\n%1").arg(QString::fromLocal8Bit(ModuleError())));
        return;
    }
    print(owner, &question);
}

} // namespace PrintModule
