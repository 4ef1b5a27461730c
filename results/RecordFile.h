#pragma once

#include <cstdio>
#include <string>

// The answer record file on disk, free of any widget. Only a regular file, or a symbolic link to
// one, is ever read or written: a pipe, a device or a folder where the record belongs is left alone.
namespace RecordFile {

// Opens the record for reading without ever blocking; null when it is missing, unreadable or not a
// regular file. The caller closes it.
std::FILE* OpenForReading(const std::string& fileName);

// Replaces the record's content with `text` through the program's one safe save: a failed or
// interrupted save, or one made at the same time by another program, keeps a complete record.
// Returns false, with the old record as it was (or no record, when there was none), when it fails.
bool Write(const std::string& fileName, const std::string& text);

} // namespace RecordFile
