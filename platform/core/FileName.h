#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// File names are the file system's bytes. Qt holds names as UTF-8 text and turns every byte that
// is not UTF-8 into U+FFFD, so a Shift-JIS name (as unpacking an archive made on Windows gives)
// no longer names its file. These keep every byte.

// The name as text: UTF-8 decoded, each byte that is not UTF-8 kept as the lone surrogate
// U+DC80 + byte, so that FileNameBytes gives back the very bytes. Pure string operations
// (QFileInfo's file name, folder and absolute path) keep them; open the file through the
// functions below, never through Qt, which would lose them.
QString FileNameFromBytes(const QByteArray& bytes);

// The bytes a name from FileNameFromBytes stands for; other text is UTF-8.
QByteArray FileNameBytes(const QString& name);

// The name made absolute against the working folder and cleaned of "." and "..", as
// QFileInfo::absoluteFilePath does, keeping the bytes (QFileInfo loses them for a relative name).
QString AbsoluteFileName(const QString& name);

// The name for people: each byte that is not UTF-8 shows as U+FFFD.
QString ShownFileName(const QString& name);
