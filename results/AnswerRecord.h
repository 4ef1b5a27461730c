#pragma once

#include "quiz/AnswerStat.h"

#include <QString>
#include <string>
#include <vector>

// The record file that belongs to a quiz file, beside it.
std::string AnswerRecordFileName(const QString& quizPath);

// Reads a record file as the drill start does, for a quiz of `count` questions, without creating or
// waiting on anything: a missing file, one that is not a regular file and one without the record's
// first line read as all zero. Returns whether a record was read. The one change it may make: a
// quiz editor's save that was cut off between the quiz and the record is finished first
// (results/QuizRecordPair.h).
bool ReadAnswerRecord(const std::string& recordFile, int count, std::vector<AnswerStat>& stats);

// The record's bytes for the first `count` entries of `stats`: the header line, then one line
// "correct/asked" per question, each ending CR LF.
std::string AnswerRecordText(const std::vector<AnswerStat>& stats, int count);
