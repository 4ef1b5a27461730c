#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// How a finished drill ran: the mode of its setup, or a review of a drill's wrong answers.
enum class DrillKind { Random, Sequential, Review };

// "random", "sequential" or "review": the names the command line prints.
const char* DrillKindName(DrillKind kind);

// One finished drill as the history keeps it.
struct DrillHistoryRow {
    QDateTime finished; // local time at which the results dialog opened
    QString quizPath;   // absolute
    QString title;
    DrillKind kind = DrillKind::Random;
    int positions = 0;
    int correct = 0;
    int score = 0; // as the results dialog shows it
    qint64 seconds = 0;
};

// The user's drill history: one SQLite database, $XDG_DATA_HOME/KEPIRO/history.sqlite. Every
// operation opens the database, does its work and closes it, so nothing is opened before the first
// drill ends and two programs running at once share the file through SQLite's locking; a database
// another program holds locked is waited for at most a second. A database of a later program (a
// higher schema version) is neither written nor read, and left as it is. Nothing here shows a
// message: a failure is written to standard error, once per process.
namespace DrillHistory {

QString DefaultPath();

// Appends one drill. Creates the folder and the database when needed. A file that is not a
// database, or a damaged one, is kept aside under a new name and a fresh database takes the row.
// Returns whether the row was written.
bool Append(const DrillHistoryRow& row, const QString& databasePath = DefaultPath());

// The drills of one quiz, oldest first. A database that does not exist reads as empty and is not
// created. `ok` is false when the database could not be read.
std::vector<DrillHistoryRow> ForQuiz(const QString& quizPath, const QString& databasePath = DefaultPath(),
                                     bool* ok = nullptr);

// For tests: the next failure is written to standard error again.
void ResetFailureReport();

} // namespace DrillHistory
