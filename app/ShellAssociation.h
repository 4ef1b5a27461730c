#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// The desktop's side of the quiz file type: a desktop entry for the program, a shared-mime-info
// type for "*.kwz" files and the two icons, all under $XDG_DATA_HOME. A file is written only when
// its content differs from what is there, so every start may call this. An installed program has
// all of these in the system's folders already and writes nothing.

// MIME type of quiz files.
inline constexpr char kQuizMimeType[] = "application/x-kepiro-document";

// The document icon: a quiz sheet.
QPixmap DocumentIconPixmap(int size);

// The desktop entry's Exec line for `program`, quoted as desktop entries require.
QString DesktopExecLine(const QString& program);

// Whether `program` runs from an installed tree: its folder is a bin/ with the package's desktop
// entry in ../share/applications/ beside it.
bool IsInstalledProgram(const QString& program);

// The program's desktop entry with `exec` as its Exec line. The package installs the same entry with
// "kepiro %f".
QByteArray DesktopEntryText(const QString& exec);

// The shared-mime-info type of quiz files.
QByteArray MimeInfoText();

// Name of the document icon in the icon theme.
QString DocumentIconName();

// Writes the entries for `program`, unless it is installed. With `updateDatabases` the desktop's
// caches are refreshed in the background after a change. Returns true when something was written.
bool RegisterShellFileTypes(const QString& program, bool updateDatabases);
