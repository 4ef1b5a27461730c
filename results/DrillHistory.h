#pragma once

#include <QDateTime>
#include <QString>
#include <unordered_map>
#include <vector>

// How a finished drill ran: the mode of its setup, a review of a drill's wrong answers, or a
// practice of questions chosen in the progress window.
enum class DrillKind { Random, Sequential, Review, Practice };

// "random", "sequential", "review" or "practice": the names the command line prints.
const char* DrillKindName(DrillKind kind);

// How one position of a drill was answered; "わかりません" is Unknown.
enum class AnswerResult { Right, Wrong, Unknown };

// "right", "wrong" or "unknown".
const char* AnswerResultName(AnswerResult result);

// One answer of a drill: which question (from 1, in quiz order, as the quiz stood), the digest of
// its text and choices that recognises it when it moves, and how it went.
struct DrillAnswer {
    int question = 0;
    qint64 digest = 0;
    AnswerResult result = AnswerResult::Wrong;
};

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
    std::vector<DrillAnswer> answers; // in drill order
};

// One answer as kepiro --answers prints it.
struct AnswerHistoryRow {
    QString answeredLocal; // "yyyy-MM-dd HH:mm:ss"
    qint64 drill = 0;
    int question = 0; // from 1, where it stood in the quiz then
    AnswerResult result = AnswerResult::Wrong;
    qint64 digest = 0;
};

// The recent answers of one question (by digest): up to five results as the letters 'R', 'W' and
// 'U', oldest first, and the local date and time of the last.
struct RecentAnswers {
    QString results;
    QString lastLocal;
};

// The scores of a quiz's drills for the progress window's chart: one point per drill, or when
// there are more than a chart shows, the mean per day or per week.
struct ScorePoint {
    QDateTime when;
    DrillKind kind = DrillKind::Random; // per drill only
    double sum = 0;                     // of the scores
    int count = 0;                      // drills in the point
};
struct ScoreSeries {
    enum Grouping { PerDrill, Daily, Weekly };
    Grouping grouping = PerDrill;
    std::vector<ScorePoint> points; // oldest first
    int drills = 0;                 // with at least one position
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

// The answers of one quiz, oldest first; as ForQuiz for a database that is missing or unreadable.
std::vector<AnswerHistoryRow> AnswersForQuiz(const QString& quizPath,
                                             const QString& databasePath = DefaultPath(), bool* ok = nullptr);

// The recent answers of every question of one quiz that has any, by digest.
std::unordered_map<qint64, RecentAnswers>
RecentForQuiz(const QString& quizPath, const QString& databasePath = DefaultPath(), bool* ok = nullptr);

// The scores of the quiz's drills with at least one position, at most `maxPoints` points: per
// drill while they fit, else daily means, else weekly means (weeks from Monday).
ScoreSeries ScoresForQuiz(const QString& quizPath, int maxPoints, const QString& databasePath = DefaultPath(),
                          bool* ok = nullptr);

// Adds one finished drill to a series read by ScoresForQuiz, as reading it again would give
// (false when it no longer fits `maxPoints` and must be read again).
bool AddToSeries(ScoreSeries& series, const DrillHistoryRow& row, int maxPoints);

// Loads Qt's SQLite driver and SQLite itself, so that the first drill's end does not wait for them.
// Opens no database of the user's. May run on any thread, once the application object exists.
void WarmUp();

// For tests: the next failure is written to standard error again.
void ResetFailureReport();

} // namespace DrillHistory
