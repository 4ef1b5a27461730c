// A preloaded library that makes file calls fail for the tests of the answer record file.
//   KEPIRO_FAULT_DIR  only files below this folder (an absolute path) are touched
//   KEPIRO_FAULT      faults separated by commas, each "call:ERRNO" or "call:ERRNO:times":
//     tmpfile  creating a temporary file (open with O_TMPFILE, or O_CREAT|O_EXCL)
//     write    write and pwrite
//     short    write and pwrite put half the bytes, the next call fails
//     fsync    fsync and fdatasync
//     rename   rename, renameat, renameat2
//     link     linkat, link (how an unnamed temporary file gets its name)
//     open     opening a file that is there for reading
//     read     read and pread
//     dirsync  fsync of a folder (the fsync fault takes files and folders alike)
// A fault without times fires on every call. ERRNO is ENOSPC, EIO, EACCES or EMFILE.
//   KEPIRO_TRACE_FILE  when set, each fsync, rename and link below the folder that gets through is
//                      appended to this file as a line: "fsync file", "fsync folder", "rename",
//                      "link"
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The order here must match kNames, because Setup finds a fault's slot by the position of its name
// there; kCalls is the number of entries.
enum { kTmpfile, kWrite, kShort, kFsync, kRename, kLink, kOpen, kRead, kDirSync, kCalls };
static const char* const kNames[kCalls] = {"tmpfile", "write", "short", "fsync",  "rename",
                                           "link",    "open",  "read",  "dirsync"};

// A slot with error 0 never fires. With left at -1 the fault fires on every call; otherwise each
// fired call lowers left, and once it reaches 0 Fire lets calls through again.
struct Fault {
    int error; // 0: no fault
    int left;  // calls still to fail; -1: every call
};
static struct Fault faults[kCalls];
// Holds KEPIRO_FAULT_DIR with a slash appended. It stays empty when either variable is missing,
// and then Below and FdBelow answer 0, so no fault fires and nothing is traced.
static char folder[4096];
// Each hook calls Setup first, so the environment is parsed on the first hooked call; this flag
// keeps that to a single parse.
static int ready;
// Shared by all descriptors: after a short write, the next write below the folder fails, whichever
// file it goes to.
static int shortPending; // a short write happened: the next write fails

static void Setup(void) {
    if (ready)
        return;
    // The flag is set before anything is checked, so a process started without the variables stays
    // without faults for its whole life.
    ready = 1;
    const char* dir = getenv("KEPIRO_FAULT_DIR");
    const char* spec = getenv("KEPIRO_FAULT");
    if (!dir || !spec)
        return;
    // The trailing slash keeps "/t/d" from matching "/t/dx/q.hkd".
    snprintf(folder, sizeof folder, "%s/", dir);
    char copy[1024];
    // strtok_r writes into the string it splits, so the spec is copied first. A spec longer than
    // 1023 characters is cut short.
    snprintf(copy, sizeof copy, "%s", spec);
    char* save = NULL;
    for (char* item = strtok_r(copy, ",", &save); item; item = strtok_r(NULL, ",", &save)) {
        // An item without a colon is skipped, and a name matching no call (such as "none:EIO")
        // arms nothing.
        char* error = strchr(item, ':');
        if (!error)
            continue;
        *error++ = '\0';
        char* times = strchr(error, ':');
        if (times)
            *times++ = '\0';
        for (int call = 0; call < kCalls; ++call) {
            if (strcmp(item, kNames[call]) != 0)
                continue;
            // Any errno name other than these three falls back to ENOSPC.
            faults[call].error = strcmp(error, "EIO") == 0      ? EIO
                                 : strcmp(error, "EACCES") == 0 ? EACCES
                                 : strcmp(error, "EMFILE") == 0 ? EMFILE
                                                                : ENOSPC;
            // "write:ENOSPC:1" gives left 1: the first write below the folder fails and later ones
            // pass. A non-numeric count reads as 0 and so never fires. A later item for the same
            // call replaces an earlier one.
            faults[call].left = times ? atoi(times) : -1;
        }
    }
}

// The folder itself (where an unnamed temporary file is made) or anything in it.
static int Below(const char* path) {
    Setup();
    const size_t length = strlen(folder);
    // With folder "/t/d/" (length 5), "/t/d/q.hkd" matches on the first test, and "/t/d" matches
    // on the second, because its character at index 4 is the terminator. A relative path never
    // matches.
    return length && path &&
           (strncmp(path, folder, length) == 0 ||
            (strncmp(path, folder, length - 1) == 0 && path[length - 1] == '\0'));
}

static int FdBelow(int fd) {
    Setup();
    if (!folder[0])
        return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink does not terminate its result, so one byte is kept back for the terminator added
    // below. A failed or empty result counts as not below the folder.
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    return Below(path);
}

// Returns the errno to fail with, 0 to let the call through.
static int Fire(int call, int applies) {
    Setup();
    // Only a call the fault applies to uses up a count. Calls on other files pass without changing
    // left.
    if (!applies || !faults[call].error || faults[call].left == 0)
        return 0;
    if (faults[call].left > 0)
        --faults[call].left;
    return faults[call].error;
}

static void* Next(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

// On Linux, O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared; otherwise a
// plain folder open would count. Exclusive creation needs both O_CREAT and O_EXCL.
static int CreatesTemporary(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
}

// The mode argument is read only when these flags say the caller passed one. Otherwise 0 is
// forwarded.
static mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

// The path a call relative to the folder `dir` names.
static const char* AtPath(int dir, const char* path, char* buffer, size_t size) {
    // An absolute path, a null path or a path relative to the working folder is returned
    // unchanged. A name relative to the working folder therefore never counts as below.
    if (!path || path[0] == '/' || dir == AT_FDCWD)
        return path;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t length = readlink(link, buffer, size - 1);
    if (length <= 0)
        return path;
    // Joins the descriptor's folder and the name. A result longer than the buffer is cut short.
    snprintf(buffer + length, size - (size_t)length, "/%s", path);
    return buffer;
}

// The open fault covers only plain read-only opens of an existing regular file. stat rules out
// missing names, folders and pipes, so creating a new record never uses up an open count.
static int FailOpen(const char* path, int flags) {
    int error = Fire(kTmpfile, CreatesTemporary(flags) && Below(path));
    if (!error && !(flags & O_CREAT) && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_DIRECTORY) &&
        (flags & O_TMPFILE) != O_TMPFILE) {
        struct stat status;
        error = Fire(kOpen, Below(path) && stat(path, &status) == 0 && S_ISREG(status.st_mode));
    }
    // errno is replaced only when a fault fires.
    errno = error ? error : errno;
    return error;
}

typedef int (*OpenCall)(const char*, int, ...);
typedef int (*OpenAtCall)(int, const char*, int, ...);

// Each expansion exports a replacement under the same name and forwards to the next definition of
// that name, so open64 reaches the real open64.
#define OPEN(name)                                                                                           \
    int name(const char* path, int flags, ...) {                                                             \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = ModeOf(flags, args);                                                             \
        va_end(args);                                                                                        \
        if (FailOpen(path, flags))                                                                           \
            return -1;                                                                                       \
        return ((OpenCall)Next(#name))(path, flags, mode);                                                   \
    }
// The fault is judged on the joined path, but the real call still gets the caller's descriptor and
// name.
#define OPENAT(name)                                                                                         \
    int name(int dir, const char* path, int flags, ...) {                                                    \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = ModeOf(flags, args);                                                             \
        va_end(args);                                                                                        \
        char full[4096];                                                                                     \
        if (FailOpen(AtPath(dir, path, full, sizeof full), flags))                                           \
            return -1;                                                                                       \
        return ((OpenAtCall)Next(#name))(dir, path, flags, mode);                                            \
    }
OPEN(open)
OPEN(open64)
OPENAT(openat)
OPENAT(openat64)

// How many of `count` bytes a write below the folder may put: -1 with errno set when it fails.
static ssize_t Allowed(int fd, size_t count) {
    Setup();
    const int below = FdBelow(fd);
    if (below && shortPending) {
        shortPending = 0;
        errno = faults[kShort].error;
        return -1;
    }
    const int error = Fire(kWrite, below);
    if (error) {
        errno = error;
        return -1;
    }
    // Testing count first keeps a one-byte write, which cannot be halved, from using up a short
    // count.
    if (count > 1 && Fire(kShort, below)) {
        shortPending = 1;
        return (ssize_t)(count / 2);
    }
    return (ssize_t)count;
}

ssize_t write(int fd, const void* data, size_t count) {
    const ssize_t allowed = Allowed(fd, count);
    if (allowed < 0)
        return -1;
    // Passing only the allowed bytes makes the real write return fewer bytes than were asked for.
    return ((ssize_t(*)(int, const void*, size_t))Next("write"))(fd, data, (size_t)allowed);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    const ssize_t allowed = Allowed(fd, count);
    if (allowed < 0)
        return -1;
    return ((ssize_t(*)(int, const void*, size_t, off_t))Next("pwrite"))(fd, data, (size_t)allowed, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    const ssize_t allowed = Allowed(fd, count);
    if (allowed < 0)
        return -1;
    return ((ssize_t(*)(int, const void*, size_t, off_t))Next("pwrite64"))(fd, data, (size_t)allowed, offset);
}

static int FailRead(int fd) {
    const int error = Fire(kRead, FdBelow(fd));
    if (error)
        errno = error;
    return error;
}

ssize_t read(int fd, void* data, size_t count) {
    if (FailRead(fd))
        return -1;
    return ((ssize_t(*)(int, void*, size_t))Next("read"))(fd, data, count);
}

ssize_t pread(int fd, void* data, size_t count, off_t offset) {
    if (FailRead(fd))
        return -1;
    return ((ssize_t(*)(int, void*, size_t, off_t))Next("pread"))(fd, data, count, offset);
}

ssize_t pread64(int fd, void* data, size_t count, off_t offset) {
    if (FailRead(fd))
        return -1;
    return ((ssize_t(*)(int, void*, size_t, off_t))Next("pread64"))(fd, data, count, offset);
}

// The trace file is opened and written through the real calls from Next. Its own writes therefore
// pass no hook and can neither fire a fault nor add trace lines.
static void Trace(const char* what) {
    const char* path = getenv("KEPIRO_TRACE_FILE");
    if (!path)
        return;
    const int fd =
        ((int (*)(const char*, int, ...))Next("open"))(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[64];
    // Every text passed here fits easily in 64 bytes.
    const int length = snprintf(line, sizeof line, "%s\n", what);
    ((ssize_t(*)(int, const void*, size_t))Next("write"))(fd, line, (size_t)length);
    close(fd);
}

// fstat tells a folder from a file, giving "fsync folder" or "fsync file".
static void TraceSync(int fd) {
    struct stat status;
    if (FdBelow(fd) && fstat(fd, &status) == 0)
        Trace(S_ISDIR(status.st_mode) ? "fsync folder" : "fsync file");
}

static int FailCall(int call, int applies) {
    const int error = Fire(call, applies);
    if (error)
        errno = error;
    return error;
}

static int IsFolder(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

int fsync(int fd) {
    // The fsync fault hits files and folders alike and is tried first. Because of the short
    // circuit, while it fires, a dirsync count is not used up.
    if (FailCall(kFsync, FdBelow(fd)) || FailCall(kDirSync, FdBelow(fd) && IsFolder(fd)))
        return -1;
    // The line is written before the real sync, so it records that the call got through, not that
    // it succeeded.
    TraceSync(fd);
    return ((int (*)(int))Next("fsync"))(fd);
}

int fdatasync(int fd) {
    // Only the fsync fault applies here; dirsync is checked only in fsync.
    if (FailCall(kFsync, FdBelow(fd)))
        return -1;
    TraceSync(fd);
    return ((int (*)(int))Next("fdatasync"))(fd);
}

int rename(const char* from, const char* to) {
    // Only the target decides, so a rename from elsewhere into the folder counts. Below is asked
    // twice, but Fire only once.
    if (FailCall(kRename, Below(to)))
        return -1;
    if (Below(to))
        Trace("rename");
    return ((int (*)(const char*, const char*))Next("rename"))(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    char full[4096];
    // The target is resolved against toDir, so renames relative to a descriptor of the folder are
    // matched too.
    const char* target = AtPath(toDir, to, full, sizeof full);
    if (FailCall(kRename, Below(target)))
        return -1;
    if (Below(target))
        Trace("rename");
    return ((int (*)(int, const char*, int, const char*))Next("renameat"))(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    char full[4096];
    const char* target = AtPath(toDir, to, full, sizeof full);
    if (FailCall(kRename, Below(target)))
        return -1;
    if (Below(target))
        Trace("rename");
    return ((int (*)(int, const char*, int, const char*, unsigned))Next("renameat2"))(fromDir, from, toDir,
                                                                                      to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    char full[4096];
    // Only the new name decides, which is how an unnamed temporary file made in the folder is
    // caught when it gets its name.
    const char* target = AtPath(toDir, to, full, sizeof full);
    if (FailCall(kLink, Below(target)))
        return -1;
    if (Below(target))
        Trace("link");
    return ((int (*)(int, const char*, int, const char*, int))Next("linkat"))(fromDir, from, toDir, to,
                                                                              flags);
}

int link(const char* from, const char* to) {
    // A link whose new name is outside the folder passes untouched, wherever its source is.
    if (FailCall(kLink, Below(to)))
        return -1;
    if (Below(to))
        Trace("link");
    return ((int (*)(const char*, const char*))Next("link"))(from, to);
}
