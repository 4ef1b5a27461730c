#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>

// A quiz and its answer record written as a pair through the program's one safe save: the record
// counts by question position, so the two must never disagree on disk. Both contents are made
// before anything is written. A note beside the record (".<record>.kepiro-pair": the quiz's name,
// a digest of its new content and the new record) is saved first; then the quiz, then the record
// are committed and the note goes. When the record cannot be committed the quiz's old content is
// put back. A program killed between the two commits leaves the note: whoever reads the record
// next finishes the pair from it (FinishQuizRecordPair), so a reader never sees a new quiz with an
// old record. Without a record (`recordBytes` empty) only the quiz is written. In a folder that
// takes no new file both are written in place, each with the copy of its old content that every
// save in place keeps, and without a note.
struct QuizPair {
    QByteArray quizName; // the file system's bytes
    std::string quizBytes;
    QByteArray recordName;
    std::optional<std::string> recordBytes;
    // Makes the record again from the record as it is when it is written (a drill of another
    // program may have added to it since `recordBytes` was made); none: `recordBytes` as it is.
    std::function<std::string(const QByteArray& current)> remakeRecord;
};

enum class PairSaveOutcome {
    Saved,
    QuizNotSaved,   // nothing changed on disk
    RecordNotSaved, // the quiz was put back: nothing changed on disk
    QuizNotPutBack  // the record could not be written and the old quiz not put back
};

// `reason` says why a save failed, as the system's error text.
PairSaveOutcome SaveQuizPair(const QuizPair& pair, QString* reason = nullptr);

// How a reader of a record may touch the disk: the commands that only show counts write nothing.
enum class RecordAccess { ReadOnly, MayWrite };

// What a pair note beside a record gave: the record the quiz on disk goes with, when a pair save
// was cut off; and, when a note was there but left alone, why (for a message).
struct PairNote {
    std::optional<std::string> record;
    QString notice;
};

// Completes a pair save that was cut off, for the record named `recordName` of the quiz `quizPath`
// of `count` questions. The quiz's folder may be shared, so the note is used only when it and the
// record (if there is one) are regular files of the user's own, it names this very quiz by a plain
// name, the quiz holds the content it names, and it carries a well-formed record of `count`
// questions of bounded size; any other note is left alone and reported. With MayWrite the record
// is written from a good note and the note removed (also one whose quiz never got its new content);
// ReadOnly gives the record in memory only. Costs one failed open when there is no note.
PairNote FinishQuizRecordPair(const std::string& recordName, const QString& quizPath, int count,
                              RecordAccess access);
