#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

// Replaces the content of the file named `name` (the file system's bytes) with `bytes`, the one way
// the program writes a file. Whatever happens, the file afterwards holds either its old content or
// the new one, and no other file is touched:
// - Only a regular file, or a symbolic link to one, is written; a pipe, a device, a folder, a link
//   that leads nowhere or round in a loop is left as it is and the save fails.
// - Saves of one file by several programs take turns: each holds an advisory lock on the file (on
//   its folder while the file does not exist yet) from the first byte written to the last clean-up,
//   and waits for it a few seconds at most.
// - The new content goes to a temporary file beside the target (unnamed where the file system
//   allows, otherwise ".<name>.kepiro-save-XXXXXX"), gets the old file's mode, owner, group and
//   extended attributes, is synced, and then replaces the target; the folder is synced after.
// - Where the folder takes no new file, or the old owner or group cannot be given to a new file,
//   the target is rewritten in place without being truncated first (its old content is written
//   back when that fails).
// - Temporary files of earlier saves that were killed are removed when they are older than a
//   minute; nothing else is ever removed.
// Returns false with the old content (or no file, when there was none) kept when any step fails;
// `reason` then says why, as the system's error text or a short English phrase.
bool SafeSave(const QByteArray& name, std::string_view bytes, QString* reason = nullptr);

// The part of a temporary file's name that marks it as one of ours: ".<name>" + this + 6 letters.
inline constexpr std::string_view kSafeSaveMarker = ".kepiro-save-";
