#include "results/QuizRecordPair.h"

#include "platform/core/FileName.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SafeSave.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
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
    // A folder that takes no new file takes no note either: there both files are written in place.
    const QByteArray folder = pair.recordName.left(std::max<qsizetype>(pair.recordName.lastIndexOf('/'), 0));
    const bool noted = ::access(folder.isEmpty() ? "." : folder.constData(), W_OK) == 0 ||
                       (errno != EACCES && errno != EROFS && errno != EPERM);
    if (noted && !SafeSave(note, noteText, reason, SaveKind::SideFile))
        return PairSaveOutcome::QuizNotSaved;
    if (!SafeSave(pair.quizName, pair.quizBytes, reason)) {
        if (noted)
            RemoveNote(note);
        return PairSaveOutcome::QuizNotSaved;
    }
    const bool recordSaved = SafeUpdate(
        pair.recordName,
        [&](const CurrentContent& current, QString* why) -> std::optional<std::string> {
            if (current.exists && !current.read) {
                *why = QString::fromLocal8Bit(std::strerror(current.error));
                return std::nullopt;
            }
            return current.read && pair.remakeRecord ? pair.remakeRecord(current.bytes) : *pair.recordBytes;
        },
        reason, SaveKind::SideFile);
    if (recordSaved) {
        if (noted)
            RemoveNote(note);
        return PairSaveOutcome::Saved;
    }
    QString putBack;
    const bool restored = SafeSave(pair.quizName, View(oldQuiz), &putBack);
    // A quiz that could not be put back keeps its note, so that the next reader gives the record
    // that belongs to it.
    if (restored) {
        if (noted)
            RemoveNote(note);
        return PairSaveOutcome::RecordNotSaved;
    }
    if (reason)
        *reason += QStringLiteral("; ") + putBack;
    return PairSaveOutcome::QuizNotPutBack;
}

namespace {

// A record exactly as the program writes it for `count` questions: "'hkdN", then N lines
// "correct/asked", each line ending CR LF.
bool IsRecordOf(std::string_view text, int count) {
    const std::string head = "'hkd" + std::to_string(count) + "\r\n";
    if (text.substr(0, head.size()) != head)
        return false;
    std::size_t at = head.size();
    for (int line = 0; line < count; ++line) {
        for (int part = 0; part < 2; ++part) {
            const std::size_t digits = at;
            while (at < text.size() && at - digits < 10 && text[at] >= '0' && text[at] <= '9')
                ++at;
            if (at == digits || at >= text.size() || text[at] != (part == 0 ? '/' : '\r'))
                return false;
            ++at;
        }
        if (at >= text.size() || text[at++] != '\n')
            return false;
    }
    return at == text.size();
}

} // namespace

PairNote FinishQuizRecordPair(const std::string& recordName, const QString& quizPath, int count,
                              RecordAccess access) {
    const QByteArray record = QByteArray::fromStdString(recordName);
    const QByteArray note = NoteName(record);
    PairNote result;
    QByteArray text;
    QString why;
    int error = 0;
    // A note is never larger than its header and the record of `count` questions it carries.
    struct stat noteStatus {};
    const std::int64_t bound = 4096 + 26 * std::int64_t{std::max(0, count)};
    if (::lstat(note.constData(), &noteStatus) == 0 && S_ISREG(noteStatus.st_mode) &&
        noteStatus.st_size > bound)
        return {std::nullopt, QStringLiteral("it is larger than a note of this quiz can be")};
    if (!ReadSideFile(note, text, &why, &error)) {
        if (error != ENOENT)
            result.notice = why;
        return result;
    }
    const auto refuse = [&](const QString& reason) {
        result.notice = reason;
        return result;
    };
    // The tag, the quiz's name, the digest of its new content, then the record.
    const std::string_view view = View(text);
    const std::size_t nameEnd = view.find('\n', kNoteTag.size());
    const std::size_t digestEnd = nameEnd == std::string_view::npos ? nameEnd : view.find('\n', nameEnd + 1);
    if (view.substr(0, kNoteTag.size()) != kNoteTag || digestEnd == std::string_view::npos)
        return refuse(QStringLiteral("it is not a note of this program"));
    const std::string_view named = view.substr(kNoteTag.size(), nameEnd - kNoteTag.size());
    const QByteArray quizFile = FileNameBytes(quizPath);
    const QByteArray quizBase = quizFile.mid(quizFile.lastIndexOf('/') + 1);
    if (named.empty() || named.find('/') != std::string_view::npos || named == "." || named == ".." ||
        named != View(quizBase) ||
        quizFile.left(quizFile.lastIndexOf('/') + 1) != record.left(record.lastIndexOf('/') + 1))
        return refuse(QStringLiteral("it names another quiz"));
    struct stat status {};
    if (::lstat(record.constData(), &status) == 0 &&
        (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()))
        return refuse(QStringLiteral("the record beside it is not a file of the user's own"));
    QByteArray quizBytes;
    if (!ReadRegularFile(quizPath, quizBytes))
        return result;
    const std::string_view digest = view.substr(nameEnd + 1, digestEnd - nameEnd - 1);
    if (View(Digest(View(quizBytes))) != digest) {
        // The quiz never got the content the note was made for: the record on disk is its own.
        if (access == RecordAccess::MayWrite)
            RemoveNote(note);
        return result;
    }
    const std::string_view body = view.substr(digestEnd + 1);
    if (!IsRecordOf(body, count))
        return refuse(QStringLiteral("the record it holds does not fit the quiz"));
    result.record = std::string(body);
    if (access == RecordAccess::ReadOnly)
        return result;
    if (!SafeSave(record, body, &why, SaveKind::SideFile))
        result.notice = QStringLiteral("the record could not be written from it: ") + why; // the note stays
    else
        RemoveNote(note);
    return result;
}
