#include "platform/core/RegularFile.h"

#include "platform/core/FileName.h"
#include "platform/core/SaveBackup.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTooLarge = QStringLiteral("it is larger than 256 MiB");

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A stream over a descriptor that reads no further than kMaxReadBytes from the file's start.
struct Bounded {
    int fd;
    std::int64_t position;
};

ssize_t ReadBounded(void* cookie, char* buffer, std::size_t size) {
    auto* file = static_cast<Bounded*>(cookie);
    if (file->position >= kMaxReadBytes) {
        // At the bound: the file has ended there, or it is too large. Some files in /proc read
        // only in whole entries, so the probe asks for more than one byte.
        char probe[4096];
        const ssize_t more = ::read(file->fd, probe, sizeof probe);
        if (more == 0)
            return 0;
        errno = more < 0 ? errno : EFBIG;
        return -1;
    }
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), kMaxReadBytes - file->position));
    ssize_t got;
    while ((got = ::read(file->fd, buffer, size)) < 0 && errno == EINTR) {
    }
    if (got > 0)
        file->position += got;
    return got;
}

int SeekBounded(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<Bounded*>(cookie);
    const off_t at = ::lseek(file->fd, static_cast<off_t>(*offset), whence);
    if (at < 0)
        return -1;
    file->position = at;
    *offset = at;
    return 0;
}

int CloseBounded(void* cookie) {
    auto* file = static_cast<Bounded*>(cookie);
    const int closed = ::close(file->fd);
    delete file;
    return closed;
}

} // namespace

QString ReadErrorText(int error) {
    return error == EFBIG ? kTooLarge : SystemError(error);
}

namespace {

int Failed(QString* reason, int error, const QString& why) {
    if (reason)
        *reason = why;
    errno = error;
    return -1;
}

// Checks what `fd` (just opened without blocking) is, and makes it blocking again. When a save that
// wrote the file in place was cut off, the descriptor given back reads the content the file last
// had whole instead.
int Checked(int fd, QString* reason, bool ownOnly) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return info.st_mode == 0 ? Failed(reason, error, SystemError(error))
               : folder          ? Failed(reason, EISDIR, QStringLiteral("it is a folder"))
                                 : Failed(reason, ENODEV, QStringLiteral("it is not a regular file"));
    }
    if (ownOnly && info.st_uid != ::geteuid()) {
        ::close(fd);
        return Failed(reason, EPERM, QStringLiteral("it belongs to another user"));
    }
    if (info.st_size > kMaxReadBytes) {
        ::close(fd);
        return Failed(reason, EFBIG, kTooLarge);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (const std::optional<QByteArray> whole = InterruptedSaveContent(fd, info)) {
        const int kept = ::memfd_create("kepiro-kept", MFD_CLOEXEC);
        if (kept >= 0 &&
            ::write(kept, whole->constData(), static_cast<std::size_t>(whole->size())) == whole->size() &&
            ::lseek(kept, 0, SEEK_SET) == 0) {
            ::close(fd);
            return kept;
        }
        if (kept >= 0)
            ::close(kept);
    }
    return fd;
}

} // namespace

int OpenRegularDescriptor(const QByteArray& name, QString* reason) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return Failed(reason, errno, SystemError(errno));
    return Checked(fd, reason, false);
}

int OpenSideFile(const QByteArray& name, QString* reason) {
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
    const QByteArray base = name.mid(slash + 1);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Failed(reason, errno, SystemError(errno));
    const int fd = ::openat(dir, base.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    const int error = errno;
    ::close(dir);
    if (fd < 0)
        return error == ELOOP ? Failed(reason, ELOOP, QStringLiteral("it is a symbolic link"))
                              : Failed(reason, error, SystemError(error));
    return Checked(fd, reason, true);
}

std::FILE* OpenRegularFile(const QString& path, QString* reason) {
    const int fd = OpenRegularDescriptor(FileNameBytes(path), reason);
    if (fd < 0)
        return nullptr;
    static const cookie_io_functions_t kFunctions{ReadBounded, nullptr, SeekBounded, CloseBounded};
    auto* cookie = new Bounded{fd, 0};
    std::FILE* file = ::fopencookie(cookie, "rb", kFunctions);
    if (!file) {
        if (reason)
            *reason = SystemError(errno);
        CloseBounded(cookie);
    }
    return file;
}

namespace {

bool ReadDescriptor(int fd, QByteArray& bytes, QString* reason) {
    const auto fail = [&](const QString& why) {
        const int error = errno;
        ::close(fd);
        bytes.clear();
        if (reason)
            *reason = why;
        errno = error;
        return false;
    };
    struct stat info {};
    ::fstat(fd, &info);
    try {
        // The size the file system gives is a hint only: files in /proc say 0 and go on.
        // Room beyond the bound for one more read that tells whether the file goes on; some files
        // in /proc read only in whole entries, never a single byte.
        constexpr qsizetype kLimit = static_cast<qsizetype>(kMaxReadBytes) + 4096;
        bytes.resize(std::clamp<qsizetype>(static_cast<qsizetype>(info.st_size) + 1, 4096, kLimit));
        qsizetype size = 0;
        for (;;) {
            if (size == bytes.size())
                bytes.resize(std::min(bytes.size() * 2, kLimit));
            const ssize_t got =
                ::read(fd, bytes.data() + size, static_cast<std::size_t>(bytes.size() - size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(SystemError(errno));
            if (got == 0)
                break;
            size += got;
            if (size > kMaxReadBytes) {
                errno = EFBIG;
                return fail(kTooLarge);
            }
        }
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return fail(QStringLiteral("there is not enough memory to read it"));
    }
    ::close(fd);
    return true;
}

} // namespace

bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason) {
    const int fd = OpenRegularDescriptor(FileNameBytes(path), reason);
    return fd >= 0 && ReadDescriptor(fd, bytes, reason);
}

bool ReadSideFile(const QByteArray& name, QByteArray& bytes, QString* reason, int* error) {
    const int fd = OpenSideFile(name, reason);
    if (error)
        *error = fd < 0 ? errno : 0;
    if (fd < 0)
        return false;
    const bool read = ReadDescriptor(fd, bytes, reason);
    if (error && !read)
        *error = errno;
    return read;
}
