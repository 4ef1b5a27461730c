#pragma once

#include "quiz/AnswerStat.h"
#include "quiz/QuizQuestion.h"
#include "results/AnswerRecord.h"
#include "results/DrillHistory.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// The figures of one question of a quiz for the progress window and kepiro --stats.
struct QuestionFigures {
    int number = 0; // from 1, in quiz order
    QString firstLine;
    int correct = 0;
    int asked = 0;
    qint64 digest = 0;    // QuestionDigest of the question
    QString recent;       // its last results in the drill history, 'R', 'W', 'U', oldest first
    QString lastAnswered; // local "yyyy-MM-dd HH:mm:ss" of its last answer; empty if none
};

// The first line of a question text (code page 932 bytes, LF line breaks), decoded.
QString FirstLine(const std::string& text);

// Whether the counts a record reading gave may be shown against a quiz of `questions` questions.
// The record holds its counts by position: one that holds another number of questions than the
// quiz was written for another version of it (the quiz was edited elsewhere, or the record copied
// from another), and its counts would stand against the wrong questions. A reading without counts
// (no record, or not a record) has nothing to show wrongly.
bool RecordFitsQuiz(const RecordReading& reading, int questions);

// What the progress window says instead of the counts of a record that does not fit its quiz.
QString RecordMismatchText(int stored, int questions);

// One row per question of the quiz, in quiz order; a question without statistics counts zero.
std::vector<QuestionFigures> QuestionFiguresOf(const std::vector<QuizQuestion>& questions,
                                               const std::vector<AnswerStat>& stats);

// Takes each question's recent answers from the drill history, by digest; questions without any
// have none.
void ApplyRecentAnswers(std::vector<QuestionFigures>& rows,
                        const std::unordered_map<qint64, RecentAnswers>& recent);

// Adds one answer to a question's last results, keeping the last five.
void AddRecentResult(QString& recent, AnswerResult result);

// The last results as marks, newest right: "○" right, "×" wrong, "－" don't know.
QString RecentMarks(const QString& recent);
// How many of the last results were not right (wrong or don't know).
int RecentWrongs(const QString& recent);
// The order of the "最近" column: more wrong answers among the last first; among equal counts the
// one whose wrong answers are newer; questions without answers last; quiz order decides ties.
bool MoreRecentlyWrong(const QuestionFigures& a, const QuestionFigures& b);

// The questions to practise, weakest first, at most `count`: those with a wrong answer among their
// last results, the most wrong answers first; ties by the lower correct rate, then the fewer asks,
// then quiz order. Returns their indices in the quiz (number - 1).
std::vector<int> WeakestQuestions(const std::vector<QuestionFigures>& rows, int count);

// The correct rate in tenths of a percent, rounded half up (2 of 3 gives 667); -1 when never asked.
int RateTenths(int correct, int asked);
// The rate as "66.7", "100.0", "0.0"; empty when never asked.
QString RateText(int correct, int asked);

// The bands of correct rate, in the order the progress window shows them.
constexpr int kRateBandCount = 6;
// 0 never asked, 1 for 0-19 %, 2 for 20-39 %, 3 for 40-59 %, 4 for 60-79 %, 5 for 80-100 %. A
// rate lands in a band by its exact value: 19.9 % is still 0-19 %.
int RateBand(int correct, int asked);
std::array<int, kRateBandCount> CountRateBands(const std::vector<QuestionFigures>& rows);
// "未出題", "0-19", ... "80-100" (percent)
QString RateBandLabel(int band);

// The weakest first: never asked, then the lowest rate, then the fewest asks, then quiz order.
bool WeakerThan(const QuestionFigures& a, const QuestionFigures& b);

// The summary of a quiz and its drills.
struct ProgressSummary {
    int questions = 0;
    int askedQuestions = 0; // asked at least once
    long long correct = 0;  // over all questions
    long long asked = 0;
    int drills = 0;
    long long seconds = 0;
};
// The label format of the score chart's time axis from `first` to `last` with `ticks` labels: the
// year when the axis reaches into a second year, the time of day when its labels lie less than a
// day apart. So no two labels read alike, and none reads like time running backwards.
QString TimeAxisFormat(const QDateTime& first, const QDateTime& last, int ticks);

// "出題済み 12/40問  正解率 63.5%  ドリル 5回  合計 1時間2分3秒".
QString SummaryText(const ProgressSummary& summary);
