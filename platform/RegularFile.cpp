#include "platform/RegularFile.h"

#include "platform/FileName.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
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

int OpenRegularDescriptor(const QByteArray& name, QString* reason) {
    auto fail = [reason](int error, const QString& why) {
        if (reason)
            *reason = why;
        errno = error;
        return -1;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(errno, SystemError(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return folder ? fail(EISDIR, QStringLiteral("it is a folder"))
                      : fail(ENODEV, QStringLiteral("it is not a regular file"));
    }
    if (info.st_size > kMaxReadBytes) {
        ::close(fd);
        return fail(EFBIG, kTooLarge);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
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

bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason) {
    const int fd = OpenRegularDescriptor(FileNameBytes(path), reason);
    if (fd < 0)
        return false;
    const auto fail = [&](const QString& why) {
        ::close(fd);
        bytes.clear();
        if (reason)
            *reason = why;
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
            if (size > kMaxReadBytes)
                return fail(kTooLarge);
        }
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("there is not enough memory to read it"));
    }
    ::close(fd);
    return true;
}
