#include "results/QuizRecordPair.h"

#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <unistd.h>

namespace {

constexpr std::string_view kNoteTag = "kepiro-pair 1\n";

QByteArray NoteName(const QByteArray& recordName) {
    const qsizetype slash = recordName.lastIndexOf('/');
    return recordName.left(slash + 1) + '.' + recordName.mid(slash + 1) + ".kepiro-pair";
}

QByteArray Digest(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex();
}

std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void RemoveNote(const QByteArray& note) {
    ::unlink(note.constData());
}

} // namespace

PairSaveOutcome SaveQuizPair(const QuizPair& pair, QString* reason) {
    if (!pair.recordBytes)
        return SafeSave(pair.quizName, pair.quizBytes, reason) ? PairSaveOutcome::Saved
                                                               : PairSaveOutcome::QuizNotSaved;
    // The old quiz is read first: it is what goes back when the record cannot follow.
    QByteArray oldQuiz;
    if (!ReadRegularFile(FileNameFromBytes(pair.quizName), oldQuiz, reason))
        return PairSaveOutcome::QuizNotSaved;
    // The note names the quiz by its name in the record's folder, where both lie.
    const QByteArray quizBase = pair.quizName.mid(pair.quizName.lastIndexOf('/') + 1);
    const QByteArray note = NoteName(pair.recordName);
    const std::string noteText = std::string(kNoteTag) + quizBase.toStdString() + "\n" +
                                 Digest(pair.quizBytes).toStdString() + "\n" + *pair.recordBytes;
    if (!SafeSave(note, noteText, reason))
        return PairSaveOutcome::QuizNotSaved;
    if (!SafeSave(pair.quizName, pair.quizBytes, reason)) {
        RemoveNote(note);
        return PairSaveOutcome::QuizNotSaved;
    }
    if (SafeSave(pair.recordName, *pair.recordBytes, reason)) {
        RemoveNote(note);
        return PairSaveOutcome::Saved;
    }
    QString putBack;
    const bool restored = SafeSave(pair.quizName, View(oldQuiz), &putBack);
    // A quiz that could not be put back keeps its note, so that the next reader gives the record
    // that belongs to it.
    if (restored) {
        RemoveNote(note);
        return PairSaveOutcome::RecordNotSaved;
    }
    if (reason)
        *reason += QStringLiteral("; ") + putBack;
    return PairSaveOutcome::QuizNotPutBack;
}

void FinishQuizRecordPair(const std::string& recordName) {
    const QByteArray record = QByteArray::fromStdString(recordName);
    const QByteArray note = NoteName(record);
    QByteArray text;
    if (!ReadRegularFile(FileNameFromBytes(note), text))
        return;
    // The tag, the quiz's name, the digest of its new content, then the record.
    const std::string_view view = View(text);
    const std::size_t nameEnd = view.find('\n', kNoteTag.size());
    const std::size_t digestEnd = nameEnd == std::string_view::npos ? nameEnd : view.find('\n', nameEnd + 1);
    if (view.substr(0, kNoteTag.size()) == kNoteTag && digestEnd != std::string_view::npos) {
        const QByteArray quiz =
            record.left(record.lastIndexOf('/') + 1) +
            QByteArray(view.data() + kNoteTag.size(), static_cast<qsizetype>(nameEnd - kNoteTag.size()));
        const std::string_view digest = view.substr(nameEnd + 1, digestEnd - nameEnd - 1);
        QByteArray quizBytes;
        if (ReadRegularFile(FileNameFromBytes(quiz), quizBytes) && View(Digest(View(quizBytes))) == digest &&
            !SafeSave(record, view.substr(digestEnd + 1)))
            return; // the note stays for the next reader
    }
    RemoveNote(note);
}
