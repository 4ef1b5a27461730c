#pragma once

#include <QByteArray>
#include <cstdint>

// What tells that a file was replaced or changed since it was read: its device and inode, size and
// time of last change (to the nanosecond). A file that is not there has an identity of its own.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file named `name` (the file system's bytes), without following a last link.
FileIdentity IdentityOf(const QByteArray& name);
