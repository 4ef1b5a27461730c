// The entry points of libkepiro_history.so, found by name when the program loads it.
#include "app/ProgressReport.h"
#include "results/CProgressDlg.h"
#include "results/DrillHistory.h"

extern "C" {

// Being extern "C", each export keeps its plain name for lookup and only forwards to one function.
// The pointer arguments are dereferenced as given, so callers must pass live objects.
void KepiroHistoryShowProgress(QWidget* owner) {
    CProgressDlg::ShowProgress(owner);
}

void KepiroHistoryRefreshIfOpen() {
    CProgressDlg::RefreshIfOpen();
}

void KepiroHistoryAddDrillIfOpen(const DrillHistoryRow* row) {
    CProgressDlg::AddDrillIfOpen(*row);
}

void KepiroHistoryWarmUp() {
    DrillHistory::WarmUp();
}

bool KepiroHistoryAppend(const DrillHistoryRow* row) {
    return DrillHistory::Append(*row);
}

// The print function's int result is returned unchanged to the loading program.
int KepiroHistoryPrintQuizStats(const QString* path, QTextStream* out) {
    return PrintQuizStats(*path, *out);
}

int KepiroHistoryPrintDrillHistory(const QString* path, QTextStream* out) {
    return PrintDrillHistory(*path, *out);
}

int KepiroHistoryPrintAnswerHistory(const QString* path, QTextStream* out) {
    return PrintAnswerHistory(*path, *out);
}
}
