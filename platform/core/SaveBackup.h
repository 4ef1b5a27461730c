#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>
#include <sys/stat.h>

// A file written over in place (its folder takes no new file, it has other hard links, or its
// owner cannot be given to a new file) is first copied whole into the user's own data folder
// ($XDG_DATA_HOME/KEPIRO/saving/, named by the file's device and inode). The copy goes once the
// new content is synced. A save killed in between leaves the copy: every reader of the file then
// reads the copy instead of the torn file, and the next save starts from it. The copy holds the
// file's path and a digest of its content, so a copy that was itself cut off, or one of another
// file, is never used. Nobody else can put a copy there.

// Keeps `content`, the whole old content of the file open as `fd`, before it is written in place.
bool WriteSaveBackup(int fd, const struct stat& file, std::string_view content, QString* reason);

// The copy of the file open as `fd`, when there is a whole one; for the save that holds the file's
// lock.
std::optional<QByteArray> SaveBackupContent(int fd, const struct stat& file);

// The old content of the file open as `fd`, when a save that wrote it in place was cut off; waits
// (a few seconds at most) for a save of another program that is still writing it.
std::optional<QByteArray> InterruptedSaveContent(int fd, const struct stat& file);

// Removes the copy once the file holds its new content in full.
void RemoveSaveBackup(const struct stat& file);
