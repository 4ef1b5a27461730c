#include "results/RecordFile.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordFile {
namespace {

bool ReadAll(int fd, std::string& out) {
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            out.append(buffer, static_cast<std::size_t>(got));
    }
}

// Puts the old content back after a failed rewrite in place.
bool Restore(int fd, const std::string& old) {
    std::size_t done = 0;
    while (done < old.size()) {
        const ssize_t put = ::pwrite(fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}

// Removes a record that a failed save created in place; through a symbolic link, the file it made.
void RemoveCreated(const std::string& fileName) {
    if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
        ::unlink(resolved);
        std::free(resolved);
    }
}

// The temporary files of the record's saves are named "<record>.XXXXXX", six letters or digits.
bool IsTemporaryName(const char* name, const std::string& prefix) {
    const std::size_t length = std::char_traits<char>::length(name);
    if (length != prefix.size() + 6 || prefix.compare(0, prefix.size(), name, prefix.size()) != 0)
        return false;
    for (const char* c = name + prefix.size(); *c; ++c) {
        const bool alphanumeric =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alphanumeric)
            return false;
    }
    return true;
}

// Removes what earlier saves of the record left when they were killed before their temporary file
// replaced the record. The temporary files lie beside the file the record's name finally leads to.
void RemoveLeftovers(const std::string& fileName) {
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (!resolved)
        return;
    const std::string path(resolved);
    std::free(resolved);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string prefix = path.substr(slash + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat status;
        if (IsTemporaryName(entry->d_name, prefix) &&
            ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

std::FILE* OpenForReading(const std::string& fileName) {
    return OpenRegularFile(QFile::decodeName(fileName.c_str()));
}

bool Write(const std::string& fileName, const std::string& text) {
    // Whatever lies at the record's place must be a regular file before anything is written. Its
    // content is kept for the rewrite in place, the one path where renaming cannot keep it.
    struct stat before;
    const bool existed = ::stat(fileName.c_str(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode))
        return false;
    std::string old;
    bool hasOld = false;
    if (existed) {
        const int fd = OpenRegularDescriptor(QByteArray::fromStdString(fileName));
        if (fd < 0 && errno != EACCES)
            return false;
        if (fd >= 0) {
            hasOld = ReadAll(fd, old);
            ::close(fd);
        }
    }

    QSaveFile file(QFile::decodeName(fileName.c_str()));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // The save file writes the record itself, not a temporary file, when it could not make one.
    struct stat opened, now;
    const bool inPlace = ::fstat(file.handle(), &opened) == 0 && ::stat(fileName.c_str(), &now) == 0 &&
                         opened.st_dev == now.st_dev && opened.st_ino == now.st_ino;

    // A short write is how a full disk shows itself, and the save file would still commit it; its
    // commit also ignores a failed sync, so the content is synced here first.
    const qint64 size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        if (inPlace && hasOld)
            Restore(file.handle(), old);
        else if (inPlace && !existed)
            RemoveCreated(fileName);
        file.commit(); // drops the temporary file; after a rewrite in place it only closes the record
        return false;
    }
    if (!file.commit())
        return false;
    RemoveLeftovers(fileName);
    return true;
}

} // namespace RecordFile
