#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// The answer record file on disk, free of any widget. The record lies in the quiz's folder, which
// others may write: it is only read or written as a regular file of the user's own, never through
// a symbolic link; a pipe, a device, a folder or another user's file where the record belongs is
// left alone.
namespace RecordFile {

// Reads the record's bytes. On failure `error` is ENOENT when there is no record; any other error
// (a link, another user's file, an I/O error) comes with `reason`.
bool Read(const std::string& fileName, QByteArray& bytes, int& error, QString* reason);

// Replaces the record's content with `text` through the program's one safe save: a failed or
// interrupted save, or one made at the same time by another program, keeps a complete record.
// Returns false, with the old record as it was (or no record, when there was none) and `reason`,
// when it fails.
bool Write(const std::string& fileName, const std::string& text, QString* reason = nullptr);

} // namespace RecordFile
