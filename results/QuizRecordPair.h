#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

// A quiz and its answer record written as a pair through the program's one safe save: the record
// counts by question position, so the two must never disagree on disk. Both contents are made
// before anything is written. A note beside the record (".<record>.kepiro-pair": the quiz's name,
// a digest of its new content and the new record) is saved first; then the quiz, then the record
// are committed and the note goes. When the record cannot be committed the quiz's old content is
// put back. A program killed between the two commits leaves the note: whoever reads the record
// next finishes the pair from it (FinishQuizRecordPair), so a reader never sees a new quiz with an
// old record. Without a record (`recordBytes` empty) only the quiz is written.
struct QuizPair {
    QByteArray quizName; // the file system's bytes
    std::string quizBytes;
    QByteArray recordName;
    std::optional<std::string> recordBytes;
};

enum class PairSaveOutcome {
    Saved,
    QuizNotSaved,   // nothing changed on disk
    RecordNotSaved, // the quiz was put back: nothing changed on disk
    QuizNotPutBack  // the record could not be written and the old quiz not put back
};

// `reason` says why a save failed, as the system's error text.
PairSaveOutcome SaveQuizPair(const QuizPair& pair, QString* reason = nullptr);

// Completes a pair save that was cut off, for the record named `recordName`: when its note is there
// and the quiz holds the content the note names, the record is written from the note; the note is
// removed either way. Does nothing, at the cost of one failed open, when there is no note.
void FinishQuizRecordPair(const std::string& recordName);
