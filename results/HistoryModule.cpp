/*
 * Forwards each history call to a function looked up by name in the kepiro_history module through
 * ModuleSymbol on every call. When the lookup fails, Find prints ModuleError's text on standard
 * error, and the call either does nothing or, for the three reports, returns exit code 2.
 * RefreshIfOpen and AddDrillIfOpen ask ModuleAvailable first and return quietly when it says no.
 * WarmUp looks up its symbol without Find, so its failure prints nothing.
 */
#include "results/HistoryModule.h"

#include "platform/core/Module.h"

#include <cstdio>

namespace {

constexpr char kModule[] = "kepiro_history";

// Returns null when the symbol is not found, after printing why; every caller tests the result
// before calling through it.
template <class Function> Function Find(const char* symbol) {
    const auto function = reinterpret_cast<Function>(ModuleSymbol(kModule, symbol));
    if (!function)
        std::fprintf(stderr, "kepiro: the drill history cannot be used: %s\n", ModuleError());
    return function;
}

} // namespace

namespace HistoryModule {

void ShowProgress(QWidget* owner) {
    if (const auto show = Find<void (*)(QWidget*)>("KepiroHistoryShowProgress"))
        show(owner);
}

void RefreshIfOpen() {
    if (!ModuleAvailable(kModule, "KepiroHistoryRefreshIfOpen"))
        return;
    if (const auto refresh = Find<void (*)()>("KepiroHistoryRefreshIfOpen"))
        refresh();
}

void AddDrillIfOpen(const DrillHistoryRow& row) {
    if (!ModuleAvailable(kModule, "KepiroHistoryAddDrillIfOpen"))
        return;
    if (const auto add = Find<void (*)(const DrillHistoryRow*)>("KepiroHistoryAddDrillIfOpen"))
        add(&row);
}

void Append(const DrillHistoryRow& row) {
    if (const auto append = Find<bool (*)(const DrillHistoryRow*)>("KepiroHistoryAppend"))
        append(&row);
}

void WarmUp() {
    if (const auto warmUp = reinterpret_cast<void (*)()>(ModuleSymbol(kModule, "KepiroHistoryWarmUp")))
        warmUp();
}

int PrintQuizStats(const QString& path, QTextStream& out) {
    const auto print = Find<int (*)(const QString*, QTextStream*)>("KepiroHistoryPrintQuizStats");
    return print ? print(&path, &out) : 2;
}

int PrintDrillHistory(const QString& path, QTextStream& out) {
    const auto print = Find<int (*)(const QString*, QTextStream*)>("KepiroHistoryPrintDrillHistory");
    return print ? print(&path, &out) : 2;
}

int PrintAnswerHistory(const QString& path, QTextStream& out) {
    const auto print = Find<int (*)(const QString*, QTextStream*)>("KepiroHistoryPrintAnswerHistory");
    return print ? print(&path, &out) : 2;
}

} // namespace HistoryModule
