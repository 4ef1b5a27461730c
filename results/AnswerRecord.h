#pragma once

#include "quiz/AnswerStat.h"
#include "results/QuizRecordPair.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// The record file that belongs to a quiz file, beside it.
std::string AnswerRecordFileName(const QString& quizPath);

// What reading a record found.
struct RecordReading {
    enum Outcome {
        Read,       // the counts are the record's
        Missing,    // there is no record: all zero
        NotARecord, // a file without the record's first line: all zero, as with no record
        Unreadable, // it is there but could not be read (an I/O error, a link, another user's
                    // file): all zero, and the record must not be written over
    };
    Outcome outcome = Missing;
    int stored = -1; // Read: how many questions the record's first line says it holds
    QString reason;  // Unreadable: why, as the system's error text
    QString notice;  // a pair note beside it that was left alone, and why (also on standard error)
};

// Reads the record file of the quiz `quizPath` for `count` questions, without creating or waiting
// on anything. The one change it may make with MayWrite: a quiz editor's save that was cut off
// between the quiz and the record is finished first (results/QuizRecordPair.h); ReadOnly finishes
// it in memory only.
RecordReading ReadAnswerRecord(const std::string& recordFile, const QString& quizPath, int count,
                               std::vector<AnswerStat>& stats, RecordAccess access);

// The record's bytes for the first `count` entries of `stats`: the header line, then one line
// "correct/asked" per question, each ending CR LF.
std::string AnswerRecordText(const std::vector<AnswerStat>& stats, int count);

// The counts a record's text holds for the first `count` questions, all zero where it has none.
std::vector<AnswerStat> AnswerRecordCounts(std::string_view text, int count);
