#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What is written: a file the user named (an output, a quiz saved under a name of the user's), or a
// file the program derives from a quiz and keeps beside it (the record, the pair note).
enum class SaveKind {
    // May be a symbolic link the user made; a link in a folder that others can write is followed
    // only when it is the user's own, as the kernel does in sticky folders.
    Output,
    // Never a link and never another user's file: the folder may be shared with others.
    SideFile,
};

// Replaces the content of the file named `name` (the file system's bytes) with `bytes`, the one way
// the program writes a file. Whatever happens, the file afterwards holds either its old content or
// the new one, and no other file is touched:
// - Only a regular file (or, for an output, a symbolic link to one) is written; a pipe, a device, a
//   folder, a link that leads nowhere or round in a loop is left as it is and the save fails. The
//   file is opened relative to its folder without following a link, so a link put in its place
//   while the save runs is refused, never written through.
// - Saves of one file by several programs take turns: each holds an advisory lock on the file (on
//   its folder while the file does not exist yet) from the first byte written to the last clean-up,
//   and waits for it a few seconds at most.
// - The new content goes to a temporary file beside the target (unnamed where the file system
//   allows, otherwise ".<name>.kepiro-save-XXXXXX"), gets the old file's owner, group, extended
//   attributes and access ACL (with no ACL, exactly the old mode: what a default ACL of the folder
//   added is taken off), is synced, and then replaces the target; the folder is synced after. A
//   folder that cannot be synced once the new file has its name is a warning on standard error:
//   the save is made.
// - Where the folder takes no new file, the file has other hard links, or the old owner or group
//   cannot be given to a new file, the target is rewritten in place without being truncated first,
//   with a copy of its old content kept until the new one is synced (platform/SaveBackup.h); the old
//   content is written back when that fails.
// - Temporary files of earlier saves that were killed are removed when they are older than a
//   minute; nothing else is ever removed.
// Returns false with the old content (or no file, when there was none) kept when any step fails;
// `reason` then says why, as the system's error text or a short English phrase.
bool SafeSave(const QByteArray& name, std::string_view bytes, QString* reason = nullptr,
              SaveKind kind = SaveKind::Output);

// The file as an update finds it under the save's lock.
struct CurrentContent {
    bool exists = false; // false: there is no file yet
    bool read = false;   // the bytes are the whole file (or what a cut-off save in place left whole)
    int error = 0;       // why it could not be read
    QByteArray bytes;
};

// Makes the new content from the current one; nothing (and why, in `reason`) to leave the file as
// it is.
using MakeContent = std::function<std::optional<std::string>(const CurrentContent& current, QString* reason)>;

// A save whose content depends on what the file holds: `make` runs under the save's lock, after
// every other program's save of the file, so that two updates at once both count (a record that
// each drill adds its answers to). Otherwise as SafeSave.
bool SafeUpdate(const QByteArray& name, const MakeContent& make, QString* reason = nullptr,
                SaveKind kind = SaveKind::Output);

// The part of a temporary file's name that marks it as one of ours: ".<name>" + this + 6 letters.
inline constexpr std::string_view kSafeSaveMarker = ".kepiro-save-";
