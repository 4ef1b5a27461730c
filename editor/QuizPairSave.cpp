/*
 * Writes the quiz first and then its record; when the record fails, the quiz's earlier bytes are
 * written back, and the outcome tells the caller whether the disk still holds a matching pair.
 */
#include "editor/QuizPairSave.h"

#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

PairSaveOutcome SaveQuizPair(const QuizPair& pair, QString* reason) {
    // The old quiz is read first: it is what goes back when the record cannot follow.
    QByteArray oldQuiz;
    const bool hadQuiz =
        pair.recordBytes && ReadRegularFile(FileNameFromBytes(pair.quizName), oldQuiz, reason);
    // With a record to write, an old quiz that cannot be read stops the save before anything is
    // written, since it could not be put back later.
    if (pair.recordBytes && !hadQuiz)
        return PairSaveOutcome::QuizNotSaved;
    if (!SafeSave(pair.quizName, pair.quizBytes, reason))
        return PairSaveOutcome::QuizNotSaved;
    if (!pair.recordBytes || SafeSave(pair.recordName, *pair.recordBytes, reason))
        return PairSaveOutcome::Saved;
    QString putBack;
    if (SafeSave(pair.quizName, std::string_view(oldQuiz.constData(), static_cast<std::size_t>(oldQuiz.size())),
                 &putBack))
        return PairSaveOutcome::RecordNotSaved;
    // The put-back's error is added after whatever text `reason` already holds.
    if (reason)
        *reason += QStringLiteral("; ") + putBack;
    return PairSaveOutcome::QuizNotPutBack;
}
