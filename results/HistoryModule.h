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

// After a drill's row was written: an open progress window adds the drill once the results dialog
// shows, reading again only what the drill changed. Loads nothing when no window was ever opened.
void AddDrillIfOpen(const DrillHistoryRow& row);

// Appends one finished drill and its answers to the drill history.
void Append(const DrillHistoryRow& row);

// Loads the module, Qt SQL and SQLite ahead of the first drill's end, on the calling thread (the
// program calls it on a thread of its own once the main window shows). Opens no database and says
// nothing: a module that cannot be loaded is reported when it is first used.
void WarmUp();

// kepiro --stats, kepiro --history and kepiro --answers; their exit codes, 2 when the module
// cannot be loaded.
int PrintQuizStats(const QString& path, QTextStream& out);
int PrintDrillHistory(const QString& path, QTextStream& out);
int PrintAnswerHistory(const QString& path, QTextStream& out);

} // namespace HistoryModule
