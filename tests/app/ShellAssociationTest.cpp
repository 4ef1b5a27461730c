#include "app/ShellAssociation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// An installed program (bin/ with the package's desktop entry in ../share/applications/) leaves
// the user's data folder alone; any other place registers, so a program run from its build folder
// still gets its menu entry and file type.
TEST(ShellRegistration, OnlyAProgramOutsideAnInstalledTreeWritesTheUserEntries) {
    const struct {
        const char* what;
        const char* program;
        const char* besides; // a file made in the tree, or a folder when it ends in "/"
        bool installed;
    } cases[] = {
        {"installed tree", "usr/bin/kepiro", "usr/share/applications/kepiro.desktop", true},
        {"bin/ without the package's entry", "usr/bin/kepiro", "usr/share/applications/other.desktop", false},
        {"build folder beside a share/", "usr/build/kepiro", "usr/share/applications/kepiro.desktop", false},
        {"the entry's name is a folder", "usr/bin/kepiro", "usr/share/applications/kepiro.desktop/", false},
    };
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tree;
        const QString program = tree.filePath(QString::fromLatin1(c.program));
        ASSERT_TRUE(Touch(program));
        const QString besides = tree.filePath(QString::fromLatin1(c.besides));
        ASSERT_TRUE(besides.endsWith(u'/') ? QDir().mkpath(besides) : Touch(besides));
        QDir(data).removeRecursively();

        EXPECT_EQ(IsInstalledProgram(program), c.installed);
        EXPECT_EQ(RegisterShellFileTypes(program, false), !c.installed);
        EXPECT_EQ(QFile::exists(data + QStringLiteral("/applications/kepiro.desktop")), !c.installed);
        EXPECT_EQ(QFile::exists(data + QStringLiteral("/mime/packages/kepiro.xml")), !c.installed);
        if (c.installed) {
            EXPECT_FALSE(QFileInfo::exists(data));
        }
    }
}

// The entry a build-tree program writes for itself passes the desktop's validator however odd its
// path, as the packaged one (checked by the install tests) does.
TEST(ShellRegistration, PerUserEntryPassesTheValidator) {
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_FAIL() << "desktop-file-utils is not installed";
    QTemporaryDir folder;
    for (const QString& program :
         {QStringLiteral("/opt/my quiz/kepiro"), QStringLiteral("/a\"b/$x`y/kepiro"),
          QStringLiteral("/a\\b/100%/kepiro"), QStringLiteral("/ホーム/問題/kepiro")}) {
        SCOPED_TRACE(program.toStdString());
        const QString path = folder.filePath(QStringLiteral("kepiro.desktop"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DesktopEntryText(DesktopExecLine(program)));
        file.close();
        QProcess validator;
        validator.start(QStringLiteral("desktop-file-validate"), {path});
        ASSERT_TRUE(validator.waitForFinished(30000));
        EXPECT_EQ(validator.exitCode(), 0);
        const QByteArray out = validator.readAll();
        EXPECT_FALSE(out.contains("error") || out.contains("warning")) << out.toStdString();
        // A file manager offers the editor on a quiz: the program's own line with --edit.
        const QString entry = QString::fromUtf8(DesktopEntryText(DesktopExecLine(program)));
        EXPECT_TRUE(entry.contains(
            QStringLiteral("\n[Desktop Action edit]\nName=Edit the questions\nName[ja]=問題を編集\n"
                           "Exec=") +
            DesktopExecLine(program).chopped(3) + QStringLiteral(" --edit %f\n")))
            << entry.toStdString();
    }
}

} // namespace
