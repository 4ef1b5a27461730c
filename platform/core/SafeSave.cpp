#include "platform/core/SafeSave.h"

#include "platform/core/FileName.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SaveBackup.h"

#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// How long a save waits for another program's save of the same file.
constexpr auto kLockWait = std::chrono::seconds(5);
// A temporary file of ours younger than this may belong to a save still running.
constexpr std::time_t kLeftoverAge = 60;
// The extended attribute that holds a file's access ACL.
constexpr char kAccessAcl[] = "system.posix_acl_access";

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void Reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

struct Failure {
    int error = 0;
    QString text;
};

// One save: the target's resolved path, its state before, and the locks and files it holds.
class Save {
public:
    Save(const QByteArray& name, std::string_view bytes, SaveKind kind)
        : m_name(name), m_bytes(bytes), m_kind(kind) {}
    Save(const QByteArray& name, const MakeContent& make, SaveKind kind)
        : m_name(name), m_make(&make), m_kind(kind) {}
    bool Run();
    const Failure& failure() const { return m_failure; }

private:
    enum class Step { Done, Failed, Again };

    bool Fail(int error, const QString& text = {}) {
        m_failure = {error, text.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : text};
        return false;
    }
    Step Failed(int error, const QString& text = {}) {
        Fail(error, text);
        return Step::Failed;
    }
    bool Resolve();
    Step Lock(std::chrono::steady_clock::time_point deadline);
    bool Replace(bool& inPlace);
    bool WriteInPlace();
    bool CopyOwnerAndAttributes(int fd);
    bool Commit(int fd, const std::string& named);
    void SyncFolder();
    void RemoveLeftovers();

    bool MakeFromCurrent();

    QByteArray m_name;
    std::string_view m_bytes;
    const MakeContent* m_make = nullptr; // an update: the bytes are made from the content under the lock
    std::string m_made;
    SaveKind m_kind;
    std::string m_target; // absolute, every link resolved
    std::string m_folder;
    std::string m_base;
    bool m_exists = false;
    struct stat m_before {};
    Descriptor m_lock;
    Descriptor m_dir;
    Failure m_failure;
};

bool WriteAll(int fd, std::string_view bytes, bool positioned) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            positioned ? ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done))
                       : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsOurTemporary(const char* entry, const std::string& prefix) {
    const std::string_view name(entry);
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
        return false;
    for (const char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string TemporaryPrefix(const std::string& base) {
    return "." + base + std::string(kSafeSaveMarker);
}

std::string RandomLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string letters(6, 'x');
    for (char& c : letters)
        c = kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    return letters;
}

// A folder that someone other than the user can write: there a link may have been put by another.
bool WritableByOthers(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) != 0 || info.st_uid != ::geteuid() ||
           (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool Save::Resolve() {
    const std::string name = m_name.toStdString();
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        return Fail(EISDIR);
    struct stat named {};
    bool missing = false;
    if (::lstat(m_name.constData(), &named) != 0) {
        if (errno != ENOENT)
            return Fail(errno);
        missing = true;
    }
    if (!missing && S_ISLNK(named.st_mode)) {
        if (m_kind == SaveKind::SideFile)
            return Fail(ELOOP, QStringLiteral("it is a symbolic link"));
        if (named.st_uid != ::geteuid() && WritableByOthers(folder))
            return Fail(
                EPERM,
                QStringLiteral("it is a symbolic link that another user made in a folder others can write"));
        // Only a missing name is a new file: a link loop, a folder that cannot be searched or a
        // link that leads nowhere is a save that cannot be made.
        char* resolved = ::realpath(m_name.constData(), nullptr);
        if (!resolved)
            return errno == ENOENT
                       ? Fail(ENOENT, QStringLiteral("it is a link to a file that does not exist"))
                       : Fail(errno);
        m_target = resolved;
        std::free(resolved);
        m_exists = true;
    } else {
        char* resolvedFolder = ::realpath(folder.c_str(), nullptr);
        if (!resolvedFolder)
            return Fail(errno);
        m_target = Joined(resolvedFolder, base);
        std::free(resolvedFolder);
        m_exists = !missing;
    }
    m_folder = FolderOf(m_target);
    m_base = m_target.substr(m_target.rfind('/') + 1);
    if (m_base.empty())
        return Fail(EISDIR);
    return true;
}

// Takes the save's lock: on the file itself, or on its folder while there is no file or it cannot
// be opened, waiting until `deadline` at most. Again when the file was replaced or made while the
// save waited.
Save::Step Save::Lock(std::chrono::steady_clock::time_point deadline) {
    m_dir.Reset(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_dir.get() < 0)
        return Failed(errno);
    if (m_exists) {
        // Without O_NONBLOCK, opening a pipe waits for a writer that may never come; a link put in
        // the file's place meanwhile is refused, never followed.
        m_lock.Reset(
            ::openat(m_dir.get(), m_base.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
        if (m_lock.get() < 0 && errno == ENOENT)
            return Step::Again;
        if (m_lock.get() < 0 && errno != EACCES)
            return errno == ELOOP ? Failed(ELOOP, QStringLiteral("it is a symbolic link")) : Failed(errno);
        if (m_lock.get() >= 0 ? ::fstat(m_lock.get(), &m_before) != 0
                              : ::fstatat(m_dir.get(), m_base.c_str(), &m_before, AT_SYMLINK_NOFOLLOW) != 0)
            return Failed(errno);
        if (S_ISLNK(m_before.st_mode))
            return Failed(ELOOP, QStringLiteral("it is a symbolic link"));
        if (!S_ISREG(m_before.st_mode))
            return Failed(ENODEV, QStringLiteral("it is not a regular file"));
        if (m_kind == SaveKind::SideFile && m_before.st_uid != ::geteuid())
            return Failed(EPERM, QStringLiteral("it belongs to another user"));
    }
    const int locked = m_lock.get() >= 0 ? m_lock.get() : m_dir.get();
    auto pause = std::chrono::milliseconds(1);
    while (::flock(locked, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A file system without locks (some network shares): the save goes on unguarded.
        if (errno != EWOULDBLOCK)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return Failed(EWOULDBLOCK, QStringLiteral("another program is saving it"));
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    // What the lock guards must still be what the name leads to.
    struct stat now {};
    const bool present = ::fstatat(m_dir.get(), m_base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (present != m_exists || (present && (now.st_dev != m_before.st_dev || now.st_ino != m_before.st_ino)))
        return Step::Again;
    return Step::Done;
}

bool Save::CopyOwnerAndAttributes(int fd) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != m_before.st_uid || made.st_gid != m_before.st_gid) &&
        ::fchown(fd, m_before.st_uid, m_before.st_gid) != 0)
        return false;
    // Extended attributes come along where the file system and the user allow; an attribute that
    // cannot be set (another user's security label, say) does not stop the save. The access ACL is
    // one of them: without one on the old file, the one a default ACL of the folder gave the new
    // file goes, so that nobody gains access by a save.
    const int from = m_lock.get();
    const auto list = [&](char* names, std::size_t size) {
        return from >= 0 ? ::flistxattr(from, names, size) : ::llistxattr(m_target.c_str(), names, size);
    };
    const auto get = [&](const char* attribute, void* value, std::size_t size) {
        return from >= 0 ? ::fgetxattr(from, attribute, value, size)
                         : ::lgetxattr(m_target.c_str(), attribute, value, size);
    };
    std::vector<char> names(4096);
    ssize_t length;
    while ((length = list(names.data(), names.size())) < 0 && errno == ERANGE)
        names.resize(names.size() * 4);
    bool hadAcl = false;
    for (ssize_t at = 0; length > 0 && at < length;
         at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* attribute = names.data() + at;
        std::vector<char> value(256);
        ssize_t size;
        while ((size = get(attribute, value.data(), value.size())) < 0 && errno == ERANGE)
            value.resize(value.size() * 4);
        if (size >= 0 && ::fsetxattr(fd, attribute, value.data(), static_cast<std::size_t>(size), 0) == 0 &&
            std::strcmp(attribute, kAccessAcl) == 0)
            hadAcl = true;
    }
    if (!hadAcl && ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return false;
    return ::fchmod(fd, m_before.st_mode & 07777) == 0;
}

// Gives the finished temporary file the target's name: an unnamed one is linked into the folder
// (straight to the target when there is none yet); a named one is renamed.
bool Save::Commit(int fd, const std::string& named) {
    const int dir = m_dir.get();
    std::string from = named;
    if (from.empty()) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        if (!m_exists)
            return ::linkat(AT_FDCWD, proc.c_str(), dir, m_base.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                   Fail(errno);
        for (int tries = 0;; ++tries) {
            from = TemporaryPrefix(m_base) + RandomLetters();
            if (::linkat(AT_FDCWD, proc.c_str(), dir, from.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST || tries > 100)
                return Fail(errno);
        }
    }
    const int renamed = m_exists ? ::renameat(dir, from.c_str(), dir, m_base.c_str())
                                 : ::renameat2(dir, from.c_str(), dir, m_base.c_str(), RENAME_NOREPLACE);
    if (renamed != 0) {
        const int error = errno;
        ::unlinkat(dir, from.c_str(), 0);
        return Fail(error);
    }
    return true;
}

// Replaces the target through a temporary file. `inPlace` comes back true, with nothing done,
// when the folder takes no new file, the file has other names or the old owner cannot be kept:
// the target is then written in place.
bool Save::Replace(bool& inPlace) {
    inPlace = m_exists && m_before.st_nlink > 1;
    if (inPlace)
        return false;
    std::string named;
    // An unnamed file needs /proc to be linked into the folder later.
    Descriptor file(::access("/proc/self/fd", X_OK) == 0
                        ? ::openat(m_dir.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666)
                        : -1);
    if (file.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
        for (int tries = 0; file.get() < 0 && tries <= 100; ++tries) {
            named = TemporaryPrefix(m_base) + RandomLetters();
            file.Reset(::openat(m_dir.get(), named.c_str(),
                                O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666));
            if (file.get() < 0 && errno != EEXIST)
                break;
        }
    }
    if (file.get() < 0) {
        const int error = errno;
        if (m_exists && (error == EACCES || error == EPERM || error == EROFS))
            return inPlace = true, false;
        return Fail(error);
    }
    const auto discard = [&](int error) {
        if (!named.empty())
            ::unlinkat(m_dir.get(), named.c_str(), 0);
        return Fail(error);
    };
    if (m_exists && !CopyOwnerAndAttributes(file.get())) {
        if (!named.empty())
            ::unlinkat(m_dir.get(), named.c_str(), 0);
        return inPlace = true, false;
    }
    if (!WriteAll(file.get(), m_bytes, false) || ::fsync(file.get()) != 0)
        return discard(errno);
    if (!Commit(file.get(), named))
        return false;
    // A copy that a save in place killed earlier left of the replaced file is of no use now.
    if (m_exists)
        RemoveSaveBackup(m_before);
    return true;
}

// Reads the whole file open as `fd` from its start, at most kMaxReadBytes.
bool ReadWhole(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
        if (at > kMaxReadBytes) {
            errno = EFBIG;
            return false;
        }
    }
}

// Writes the target over its old content without truncating it first, with a copy of the old
// content kept until the new one is synced: a kill leaves the copy, which readers take instead.
bool Save::WriteInPlace() {
    Descriptor file(
        ::openat(m_dir.get(), m_base.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    struct stat opened {};
    if (file.get() < 0)
        return errno == ELOOP ? Fail(ELOOP, QStringLiteral("it is a symbolic link")) : Fail(errno);
    if (::fstat(file.get(), &opened) != 0 || opened.st_dev != m_before.st_dev ||
        opened.st_ino != m_before.st_ino)
        return Fail(ENODEV, QStringLiteral("it is not a regular file"));
    // A copy left by an earlier save that was killed holds the content this file last had whole.
    std::string old;
    if (const std::optional<QByteArray> kept = SaveBackupContent(file.get(), opened)) {
        old = kept->toStdString();
    } else {
        QString why;
        if (!ReadWhole(file.get(), old))
            return Fail(errno);
        if (!WriteSaveBackup(file.get(), opened, old, &why))
            return Fail(EIO, why);
    }
    if (WriteAll(file.get(), m_bytes, true) &&
        ::ftruncate(file.get(), static_cast<off_t>(m_bytes.size())) == 0 && ::fsync(file.get()) == 0) {
        RemoveSaveBackup(opened);
        return true;
    }
    const int error = errno;
    if (WriteAll(file.get(), old, true) && ::ftruncate(file.get(), static_cast<off_t>(old.size())) == 0 &&
        ::fsync(file.get()) == 0)
        RemoveSaveBackup(opened);
    return Fail(error);
}

void Save::SyncFolder() {
    // The new file has its name: the save is made. A folder that cannot be synced (or a file
    // system that cannot sync one) leaves the rename as durable as the file system makes it.
    if (::fsync(m_dir.get()) != 0 && errno != EINVAL && errno != EROFS)
        std::fprintf(stderr, "kepiro: warning: %s: the folder could not be synced after saving: %s\n",
                     m_target.c_str(), std::strerror(errno));
}

// Removes our temporary files that saves killed before their commit left behind. A younger one
// may belong to a save of another program that has not taken the lock yet.
void Save::RemoveLeftovers() {
    const int fd = ::dup(m_dir.get());
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const std::string prefix = TemporaryPrefix(m_base);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat status;
        if (IsOurTemporary(entry->d_name, prefix) &&
            ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_mtime <= now - kLeftoverAge)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes an update's content from the file as it is now, read under the save's lock.
bool Save::MakeFromCurrent() {
    CurrentContent current;
    current.exists = m_exists;
    if (m_exists) {
        std::string bytes;
        if (const std::optional<QByteArray> kept =
                m_lock.get() >= 0 ? SaveBackupContent(m_lock.get(), m_before) : std::nullopt) {
            current.bytes = *kept;
            current.read = true;
        } else if (m_lock.get() >= 0 && ReadWhole(m_lock.get(), bytes)) {
            current.bytes = QByteArray::fromStdString(bytes);
            current.read = true;
        } else {
            current.error = m_lock.get() >= 0 ? errno : EACCES;
        }
    }
    QString why;
    std::optional<std::string> made = (*m_make)(current, &why);
    if (!made)
        return Fail(ECANCELED, why.isEmpty() ? QString::fromLocal8Bit(std::strerror(ECANCELED)) : why);
    m_made = std::move(*made);
    m_bytes = m_made;
    return true;
}

bool Save::Run() {
    // The wait for the lock is bounded as a whole: a save whose every lock turns out to be on a file
    // that another save has just replaced waits its turn as long as one that waits on a single lock,
    // however many saves of others go through meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (!Resolve())
            return false;
        const Step locked = Lock(deadline);
        if (locked == Step::Failed)
            return false;
        if (locked == Step::Done)
            break;
        // The file was replaced or made meanwhile by another save: look again.
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail(EBUSY, QStringLiteral("it keeps changing while being saved"));
    }
    // A file that cannot be written is left as it is, as an editor leaves it.
    if (m_exists && ::faccessat(m_dir.get(), m_base.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(errno);
    if (m_make && !MakeFromCurrent())
        return false;
    bool inPlace = false;
    if (!Replace(inPlace) && !inPlace)
        return false;
    if (inPlace && !WriteInPlace())
        return false;
    if (!inPlace)
        SyncFolder();
    RemoveLeftovers();
    return true;
}

} // namespace

bool SafeUpdate(const QByteArray& name, const MakeContent& make, QString* reason, SaveKind kind) {
    Save save(name, make, kind);
    if (save.Run())
        return true;
    if (reason)
        *reason = save.failure().text;
    return false;
}

bool SafeSave(const QByteArray& name, std::string_view bytes, QString* reason, SaveKind kind) {
    Save save(name, bytes, kind);
    if (save.Run())
        return true;
    if (reason)
        *reason = save.failure().text;
    return false;
}
