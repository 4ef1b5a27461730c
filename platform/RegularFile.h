#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// Opens a file for reading only when it is a regular file (or a link to one). A FIFO, a device or
// a folder is refused at once, without ever waiting on it: opening never blocks and nothing is
// read from what is not a file. On failure returns nullptr and, when `reason` is given, a short
// English reason ("it is a folder", "it is not a regular file", or the system's error text).
std::FILE* OpenRegularFile(const QString& path, QString* reason = nullptr);

// The same as a file descriptor (blocking again once open) for a name in the file system's bytes;
// -1 on failure, with errno the open's error, EISDIR for a folder or ENODEV for anything else that
// is not a regular file.
int OpenRegularDescriptor(const QByteArray& name, QString* reason = nullptr);

// Reads the whole of a regular file (as OpenRegularFile opens it) into `bytes`. On failure returns
// false and, when `reason` is given, why.
bool ReadRegularFile(const QString& path, QByteArray& bytes, QString* reason = nullptr);
