/*
 * Keeps and reads back a whole-file copy that guards a save written in place. WriteSaveBackup
 * writes a tag, the file's path, the content's size and SHA-256 digest, and the content into a
 * ".part" file in the user's data folder. It syncs that file, then renames it over the copy named
 * by device and inode, so a reader finds either no copy or a whole one. ValidCopy checks each of
 * these before a copy is returned, and InterruptedSaveContent first waits on the file's lock.
 */
#include "platform/core/SaveBackup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Every copy must begin with this line; anything else is never used.
constexpr std::string_view kTag = "kepiro-backup 1\n";
// How long a reader waits for a save of another program that is writing the file in place.
constexpr auto kSaveWait = std::chrono::seconds(5);

QByteArray Folder() {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/KEPIRO/saving"));
}

// For example, device 2049 and inode 131 give ".../saving/2049-131", so every path or hard link to
// the same file maps to one copy.
QByteArray NameOf(const struct stat& file) {
    return Folder() + '/' + QByteArray::number(static_cast<qulonglong>(file.st_dev)) + '-' +
           QByteArray::number(static_cast<qulonglong>(file.st_ino));
}

// Returns empty when readlink fails or fills all 4096 bytes, because a path cut off there cannot
// be told from a whole one.
QByteArray PathOf(int fd) {
    char path[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length > 0 && static_cast<std::size_t>(length) < sizeof path ? QByteArray(path, length)
                                                                        : QByteArray();
}

QByteArray Digest(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Retries a write that a signal interrupted; a zero or failed write returns false.
bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// The copy of the file, when there is one and it is whole and of this very file.
std::optional<QByteArray> ValidCopy(int fd, const struct stat& file) {
    // O_NOFOLLOW refuses a link put where the copy should be, and O_NONBLOCK keeps a FIFO there
    // from blocking the open.
    const int copy = ::open(NameOf(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (copy < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat info {};
    // Only reads a regular file owned by this user and under 257 MiB; otherwise bytes stays empty
    // and fails the tag check.
    if (::fstat(copy, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size < (std::int64_t{257} << 20)) {
        bytes.resize(static_cast<qsizetype>(info.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t part =
                ::read(copy, bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
            if (part < 0 && errno == EINTR)
                continue;
            if (part <= 0)
                break;
            got += part;
        }
        // A short read leaves fewer bytes, which the size and digest check then rejects.
        bytes.resize(got);
    }
    ::close(copy);
    // The tag, the file's path, the content's size and digest, then the content.
    if (!bytes.startsWith(QByteArrayView(kTag.data(), static_cast<qsizetype>(kTag.size()))))
        return std::nullopt;
    const qsizetype pathEnd = bytes.indexOf('\n', static_cast<qsizetype>(kTag.size()));
    const qsizetype sumEnd = pathEnd < 0 ? -1 : bytes.indexOf('\n', pathEnd + 1);
    // The recorded path must equal this fd's path now, so a copy made for another file with the
    // same device and inode is not taken.
    if (sumEnd < 0 || bytes.mid(static_cast<qsizetype>(kTag.size()),
                                pathEnd - static_cast<qsizetype>(kTag.size())) != PathOf(fd))
        return std::nullopt;
    const QList<QByteArray> sum = bytes.mid(pathEnd + 1, sumEnd - pathEnd - 1).split(' ');
    QByteArray content = bytes.mid(sumEnd + 1);
    // The sum line is "<size> <hex digest>", and both must match what follows it.
    if (sum.size() != 2 || sum[0].toLongLong() != content.size() || sum[1] != Digest(content))
        return std::nullopt;
    return content;
}

} // namespace

bool WriteSaveBackup(int fd, const struct stat& file, std::string_view content, QString* reason) {
    const auto fail = [reason](int error) {
        if (reason)
            *reason = QStringLiteral("no copy could be kept while it is written in place: ") +
                      QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    const QByteArray folder = Folder();
    // mkpath also succeeds when the folder already exists; chmod then narrows it to the user
    // alone.
    if (!QDir().mkpath(QFile::decodeName(folder)))
        return fail(EACCES);
    ::chmod(folder.constData(), 0700);
    const QByteArray name = NameOf(file), part = name + ".part";
    const QByteArrayView view(content.data(), static_cast<qsizetype>(content.size()));
    // For example: the tag, "/data/q.txt\n", "12 <64 hex digits>\n", then the 12 content bytes.
    const QByteArray text = QByteArray(kTag.data(), static_cast<qsizetype>(kTag.size())) + PathOf(fd) + '\n' +
                            QByteArray::number(view.size()) + ' ' + Digest(view) + '\n' + view.toByteArray();
    const int copy = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (copy < 0)
        return fail(errno);
    const bool written = WriteAll(copy, text) && ::fsync(copy) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(copy);
    // The copy is only replaced by a synced, whole ".part"; on any failure the part file is
    // removed.
    if (!written || ::rename(part.constData(), name.constData()) != 0) {
        // Uses rename's errno when the write succeeded, otherwise the saved one.
        const int failed = written ? errno : error;
        ::unlink(part.constData());
        return fail(failed);
    }
    // Syncs the folder so the rename survives a crash; a failure here is ignored because the copy
    // is already in place.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<QByteArray> SaveBackupContent(int fd, const struct stat& file) {
    return ValidCopy(fd, file);
}

std::optional<QByteArray> InterruptedSaveContent(int fd, const struct stat& file) {
    // Without a copy no save was cut off, so the file's lock is not waited for.
    if (::access(NameOf(file).constData(), F_OK) != 0)
        return std::nullopt;
    // A save still writing holds the file's lock until its copy is gone.
    const auto deadline = std::chrono::steady_clock::now() + kSaveWait;
    // The shared lock is granted only when no writer holds an exclusive one. The loop ends on
    // success, on any other error, or after five seconds, and the copy is read either way.
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::optional<QByteArray> content = ValidCopy(fd, file);
    ::flock(fd, LOCK_UN);
    return content;
}

void RemoveSaveBackup(const struct stat& file) {
    const QByteArray folder = Folder();
    // When there is no copy, or it cannot be unlinked, the folder is not synced.
    if (::unlink(NameOf(file).constData()) != 0)
        return;
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
