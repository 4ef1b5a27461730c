#include "platform/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        return fail(errno, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return folder ? fail(EISDIR, QStringLiteral("it is a folder"))
                      : fail(ENODEV, QStringLiteral("it is not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenRegularFile(const QString& path, QString* reason) {
    const int fd = OpenRegularDescriptor(QFile::encodeName(path), reason);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
    }
    return file;
}

bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason) {
    std::FILE* handle = OpenRegularFile(path, reason);
    if (!handle)
        return false;
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
