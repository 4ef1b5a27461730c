#pragma once

#include "quiz/QuestionDigest.h"
#include "results/DrillHistory.h"

#include <QString>
#include <cstdint>
#include <ctime>
#include <vector>

class CKEPIRODoc;
struct QuizQuestion;

// Score out of 100 of c correct answers in n positions, truncated toward zero (29 of 50 gives 57).
// A drill stopped before its first answer has no positions and scores 0.
int ScorePercent(int nCorrect, int nCount);

// The results line "%ld秒:%3d点".
QString TimeScoreText(long nSeconds, int nScore);

// Correct answers among the drill's positions.
int CountCorrect(const CKEPIRODoc& doc);

// The results line of a finished drill, timed from m_tStart to `now`, and its score.
QString DrillTimeScore(const CKEPIRODoc& doc, std::time_t now, int* pScore = nullptr);

// "AllOK.wav" from where the program's sounds are (SoundFile) through the question screen, after
// a perfect drill with the sound option on. Returns whether it was started.
bool PlayFanfareIfPerfect(const CKEPIRODoc& doc, int nScore);

// The quiz a drill on the document's questions belongs to, for the drill history: the open file, or
// after the new-document command the file the questions came from.
QString DrillQuizPath(const CKEPIRODoc& doc);

// The answers of the drill's positions, in drill order, for the drill history; `dontKnow` marks the
// positions answered with "わかりません".
std::vector<DrillAnswer> DrillAnswers(const CKEPIRODoc& doc, const std::vector<std::int32_t>& dontKnow);

// Appends the finished drill and its answers to the drill history, timed and scored as the results
// line shows it, and has an open progress window add it once the results dialog shows. A history
// that cannot be written never stops the drill.
void AddToDrillHistory(const CKEPIRODoc& doc, std::time_t now, int nScore);
