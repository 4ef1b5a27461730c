#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>

// No quiz, table, record or sound file comes near this size: reading stops here, whatever the file
// system says of the file's size, so a sparse file or an endless one in /proc ends with a message.
inline constexpr std::int64_t kMaxReadBytes = std::int64_t{256} << 20;

// The names are text as FileNameFromBytes (platform/FileName.h) makes it, so every byte counts.

// Opens a file for reading only when it is a regular file (or a link to one) of at most
// kMaxReadBytes. A FIFO, a device or a folder is refused at once, without ever waiting on it:
// opening never blocks and nothing is read from what is not a file. Reading past kMaxReadBytes
// fails with EFBIG, so ferror tells a file that grew beyond it from one that ended. On failure
// returns nullptr and, when `reason` is given, a short English reason ("it is a folder", "it is
// not a regular file", "it is larger than 256 MiB", or the system's error text).
std::FILE* OpenRegularFile(const QString& path, QString* reason = nullptr);

// The same as a file descriptor (blocking again once open) for a name in the file system's bytes;
// -1 on failure, with errno the open's error, EISDIR for a folder, ENODEV for anything else that
// is not a regular file, EFBIG for a file larger than kMaxReadBytes.
int OpenRegularDescriptor(const QByteArray& name, QString* reason = nullptr);

// Opens a file that the program derives from a quiz and keeps beside it (the record, the pair note)
// as OpenRegularDescriptor does, but relative to its folder, never through a symbolic link, and only
// when it is the user's own: the folder may be shared with others. -1 on failure with errno ENOENT
// when there is no such file, ELOOP for a link, EPERM for another user's file, otherwise as above.
int OpenSideFile(const QByteArray& name, QString* reason = nullptr);

// Why reading a file opened as above stopped, for a message: the bound for EFBIG, otherwise the
// system's error text.
QString ReadErrorText(int error);

// Reads the whole of a regular file (as OpenRegularFile opens it) into `bytes`. On failure returns
// false and, when `reason` is given, why; a file beyond kMaxReadBytes, or one too large for the
// memory left, is a failure.
bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason = nullptr);

// Reads the whole of a side file (as OpenSideFile opens it). On failure returns false with `reason`
// and `error` (ENOENT only when there is no such file) when given.
bool ReadSideFile(const QByteArray& name, QByteArray& bytes, QString* reason = nullptr, int* error = nullptr);
