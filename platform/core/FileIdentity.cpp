#include "platform/core/FileIdentity.h"

#include <sys/stat.h>

FileIdentity IdentityOf(const QByteArray& name) {
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return {};
    // The inode's change time moves with every write and rename, even one that keeps the size and
    // sets the modification time back.
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}
