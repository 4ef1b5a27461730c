/*
 * Converts between a file's name bytes and QString without losing any byte. FileNameFromBytes
 * scans the bytes with Utf8SequenceLength, decodes each valid run through Qt, and maps each byte
 * that starts no valid sequence to a lone surrogate in U+DC80..U+DCFF. FileNameBytes reverses that
 * mapping, and the other two functions take names already in this form.
 */
#include "platform/core/FileName.h"

#include "platform/core/RegularFile.h"
#include "platform/core/Texts.h"

#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

constexpr char16_t kKeptByte = 0xDC00; // U+DC80 to U+DCFF stand for the bytes 0x80 to 0xFF

// A unit in the range counts only when no high surrogate precedes it, so the low half of a real
// surrogate pair decoded from valid UTF-8 is never taken for a kept byte.
bool IsKeptByte(const QString& name, qsizetype i) {
    const char16_t c = name[i].unicode();
    return c >= kKeptByte + 0x80 && c <= kKeptByte + 0xFF && (i == 0 || !name[i - 1].isHighSurrogate());
}

} // namespace

QString FileNameFromBytes(const QByteArray& bytes) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QString name;
    std::size_t start = 0, at = 0;
    while (at < view.size()) {
        const std::size_t length = Utf8SequenceLength(view, at);
        if (length) {
            at += length;
            continue;
        }
        // The valid run before the bad byte is flushed first, so text and kept bytes stay in their
        // original order.
        name += QString::fromUtf8(view.data() + start, static_cast<qsizetype>(at - start));
        // The byte 0x93, for example, becomes U+DC93 (0xDC00 + 0x93).
        name += QChar(static_cast<char16_t>(kKeptByte + static_cast<unsigned char>(view[at])));
        start = ++at;
    }
    return name + QString::fromUtf8(view.data() + start, static_cast<qsizetype>(view.size() - start));
}

QByteArray FileNameBytes(const QString& name) {
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsKeptByte(name, i))
            continue;
        bytes += QStringView(name).mid(start, i - start).toUtf8();
        // Subtracting the base gives back the byte, so U+DC93 writes 0x93.
        bytes += static_cast<char>(name[i].unicode() - kKeptByte);
        start = i + 1;
    }
    return bytes + QStringView(name).mid(start).toUtf8();
}

QString AbsoluteFileName(const QString& name) {
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    char* folder = ::getcwd(nullptr, 0);
    // When getcwd fails, the name is resolved against "/".
    const QString absolute = FileNameFromBytes(folder ? QByteArray(folder) : QByteArray("/")) + u'/' + name;
    std::free(folder);
    return QDir::cleanPath(absolute);
}

QString ShownFileName(const QString& name) {
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsKeptByte(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}
