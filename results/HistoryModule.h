#pragma once

#include "results/DrillHistory.h"

class QTextStream;
class QWidget;

// The drill history, the progress window and the command line's reports live in the module
// libkepiro_history.so with Qt Charts and Qt SQL, loaded when one of them is first used: most runs
// of the program never open the progress window, and the first window shows without them. Where
// the module cannot be loaded, each says so on standard error as a history failure does.
namespace HistoryModule {

// Opens the one progress window, or brings it to the front, showing the current document.
void ShowProgress(QWidget* owner);

// After a drill ended or another quiz was opened: an open progress window reads everything again.
// Loads nothing when no window was ever opened.
void RefreshIfOpen();

// Appends one finished drill to the drill history.
void Append(const DrillHistoryRow& row);

// kepiro --stats and kepiro --history; their exit codes, 2 when the module cannot be loaded.
int PrintQuizStats(const QString& path, QTextStream& out);
int PrintDrillHistory(const QString& path, QTextStream& out);

} // namespace HistoryModule
