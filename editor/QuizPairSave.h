#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

// A quiz and its answer record written as a pair through the program's one safe save: the record
// counts by question position, so the two must never disagree on disk. Both contents are made
// before anything is written; the quiz is committed first, then the record; when the record cannot
// be committed the quiz's old content is put back. Without a record (`recordBytes` empty) only the
// quiz is written.
struct QuizPair {
    QByteArray quizName; // the file system's bytes
    std::string quizBytes;
    QByteArray recordName;
    std::optional<std::string> recordBytes;
};

enum class PairSaveOutcome {
    Saved,
    QuizNotSaved,     // nothing changed on disk
    RecordNotSaved,   // the quiz was put back: nothing changed on disk
    QuizNotPutBack    // the record could not be written and the old quiz not put back
};

// `reason` says why a save failed, as the system's error text.
PairSaveOutcome SaveQuizPair(const QuizPair& pair, QString* reason = nullptr);
