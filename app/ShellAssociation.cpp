/*
 * Registers quiz files with the desktop for a program that is not run from an installed tree. It
 * writes a desktop entry whose Exec line quotes the program's path, a shared-mime-info type for
 * *.kwz, and 256-pixel PNGs of the program and document icons. RegisterShellFileTypes builds each
 * text or picture and hands it to WriteIfDifferent. What changed then decides which database tools
 * it starts and what it returns.
 */
#include "app/ShellAssociation.h"

#include "app/ProgramIcon.h"
#include "platform/core/SafeSave.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The icons go into the theme's 256x256 folder, so this number also makes up the folder's name.
constexpr int kIconSize = 256;

// Writes `content` unless the file already holds exactly that.
bool WriteIfDifferent(const QString& path, const QByteArray& content) {
    QFile current(path);
    // A file that cannot be opened counts as different and is written. An unchanged file returns
    // false, so it triggers no database update.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return false;
    current.close();
    // On the first run the applications, mime/packages or icon folders may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed save also returns false, so a file that could not be written is never reported as
    // changed.
    return SafeSave(QFile::encodeName(path),
                    std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
}

// Encodes the picture as PNG in memory, so icons go through the same compare-and-write path as the
// text files.
QByteArray Png(const QPixmap& pixmap) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A sheet with a folded corner, a blue band and three choice lines.
QPixmap DocumentIconPixmap(int size) {
    return DrawIcon(size, [](QPainter& painter) {
        // Five corners, with the top right cut off from (42,4) to (54,16); the fold triangle drawn
        // next fills that cut.
        const QPointF sheet[] = {{12, 4}, {42, 4}, {54, 16}, {54, 60}, {12, 60}};
        painter.setPen(QPen(QColor(0x60, 0x68, 0x74), 1.5));
        painter.setBrush(QColor(0xfb, 0xfa, 0xf5));
        painter.drawPolygon(sheet, 5);
        const QPointF fold[] = {{42, 4}, {42, 16}, {54, 16}};
        painter.setBrush(QColor(0xd8, 0xdc, 0xe4));
        painter.drawPolygon(fold, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0x9f));
        painter.drawRect(QRectF(17, 20, 32, 8));
        for (int row = 0; row < 3; ++row) {
            const qreal y = 34 + 8 * row;
            // Only the first choice's dot is green, like the ticked first choice on the program
            // icon.
            painter.setBrush(row == 0 ? QColor(0x2e, 0x9d, 0x4f) : QColor(0xa0, 0xa8, 0xb4));
            painter.drawEllipse(QRectF(17, y, 5, 5));
            painter.setBrush(QColor(0xa0, 0xa8, 0xb4));
            painter.drawRect(QRectF(25, y + 1.5, row == 1 ? 16 : 22, 2));
        }
    });
}

QString DesktopExecLine(const QString& program) {
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the string escape of the
    // entry file then doubles every backslash. '%' would start a field code.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    // For /opt/50%/kepiro the result is "/opt/50%%/kepiro" %f. The %f outside the quotes is the
    // field code the desktop replaces with the opened file.
    return QStringLiteral("\"%1\" %f").arg(quoted);
}

QString DocumentIconName() {
    // application/x-kepiro-document becomes application-x-kepiro-document, the form icon themes
    // use for MIME type icons.
    return QString::fromLatin1(kQuizMimeType).replace(u'/', u'-');
}

namespace {

// The Exec line of the editor's action: the program's own line with --edit before its file.
QString EditExecLine(const QString& exec) {
    const QString file = QStringLiteral(" %f");
    // "\"/opt/kepiro\" %f" becomes "\"/opt/kepiro\" --edit %f". An exec without a trailing %f just
    // gets --edit appended.
    return exec.endsWith(file) ? exec.chopped(file.size()) + QStringLiteral(" --edit") + file
                               : exec + QStringLiteral(" --edit");
}

} // namespace

QByteArray DesktopEntryText(const QString& exec) {
    // %1 is the main Exec line, %2 the MIME type, and %3 the edit action's line, which is built
    // from the same exec.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=KEPIRO\n"
                          "Name[ja]=KEPIRO\n"
                          "GenericName=Multiple-choice drill\n"
                          "GenericName[ja]=選択式問題ドリル\n"
                          "Comment=Multiple-choice drill on quiz files\n"
                          "Comment[ja]=kwzファイルの問題を出題する選択式ドリル\n"
                          "Exec=%1\n"
                          "Icon=kepiro\n"
                          "MimeType=%2;\n"
                          "Terminal=false\n"
                          "Categories=Education;\n"
                          "Keywords=quiz;drill;test;study;\n"
                          "Keywords[ja]=問題;ドリル;試験;学習;\n"
                          "Actions=edit;\n"
                          "\n"
                          "[Desktop Action edit]\n"
                          "Name=Edit the questions\n"
                          "Name[ja]=問題を編集\n"
                          "Exec=%3\n")
        .arg(exec, QString::fromLatin1(kQuizMimeType), EditExecLine(exec))
        .toUtf8();
}

QByteArray MimeInfoText() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>KEPIRO Document</comment>\n"
                          "    <comment xml:lang=\"ja\">KEPIRO 問題ファイル</comment>\n"
                          "    <icon name=\"%2\"/>\n"
                          "    <glob pattern=\"*.kwz\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(QString::fromLatin1(kQuizMimeType), DocumentIconName())
        .toUtf8();
}

bool IsInstalledProgram(const QString& program) {
    const QDir folder = QFileInfo(program).absoluteDir();
    // For /usr/bin/kepiro this looks for /usr/share/applications/kepiro.desktop. A program whose
    // folder is not named bin never counts as installed.
    return folder.dirName() == QStringLiteral("bin") &&
           QFileInfo(folder.filePath(QStringLiteral("../share/applications/kepiro.desktop"))).isFile();
}

bool RegisterShellFileTypes(const QString& program, bool updateDatabases) {
    // A path with a line break cannot be put on the Exec line.
    if (program.isEmpty() || program.contains(u'\n') || program.contains(u'\r'))
        return false;
    // The package's own entry stands in the menu already; a second one would show twice.
    if (IsInstalledProgram(program))
        return false;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a writable data location there is nowhere to put the files, so nothing is written.
    if (data.isEmpty())
        return false;
    const QString iconName = DocumentIconName();
    const QString icons = data + QStringLiteral("/icons/hicolor/%1x%1/").arg(kIconSize);
    bool entryChanged = WriteIfDifferent(data + QStringLiteral("/applications/kepiro.desktop"),
                                         DesktopEntryText(DesktopExecLine(program)));
    bool mimeChanged = WriteIfDifferent(data + QStringLiteral("/mime/packages/kepiro.xml"), MimeInfoText());
    bool iconsChanged =
        WriteIfDifferent(icons + QStringLiteral("apps/kepiro.png"), Png(ProgramIconPixmap(kIconSize)));
    // The |= makes a change to either icon count.
    iconsChanged |= WriteIfDifferent(icons + QStringLiteral("mimetypes/%1.png").arg(iconName),
                                     Png(DocumentIconPixmap(kIconSize)));

    if (updateDatabases) {
        // A tool not found on the PATH is skipped. startDetached does not wait, and the tool's
        // result is never checked.
        auto run = [](const QString& tool, const QStringList& arguments) {
            const QString path = QStandardPaths::findExecutable(tool);
            if (!path.isEmpty())
                QProcess::startDetached(path, arguments);
        };
        // Only the database whose source file changed is rebuilt; changed icons start no tool.
        if (mimeChanged)
            run(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
        if (entryChanged)
            run(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
    }
    // True when any of the four files was written, whether or not a tool ran.
    return entryChanged || mimeChanged || iconsChanged;
}
