/*
 * Checks the built Debian package from the outside. A fixture finds the host architecture and the
 * single .deb in the package folder, and each test then reads that package with dpkg-deb or
 * lintian through RunProgram and compares the result with fixed expectations. The file name, the
 * control fields, the file list with owners and modes, and lintian's verdict each get a test of
 * their own. SetUp must pass before any test body runs, so a missing dpkg-deb, or a folder holding
 * zero or several packages, stops every test.
 */
#include "support/RunProgram.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

// The Debian package as cpack builds it, read with dpkg-deb and judged by lintian.

namespace {

class Package : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test before its body runs. The architecture comes from dpkg itself,
    // so the expected file name and Architecture field follow whichever host builds the package.
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty());
        architecture =
            RunProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
        const QStringList debs = QDir(QStringLiteral(PACKAGE_FOLDER)).entryList({QStringLiteral("*.deb")});
        // Exactly one package must be present; with two, the name test could check the wrong file.
        // The failure message lists every .deb that was found.
        ASSERT_EQ(debs.size(), 1) << debs.join(u' ').toStdString();
        name = debs[0];
        deb = QStringLiteral(PACKAGE_FOLDER "/") + name;
    }

    // Runs "dpkg-deb -f" for one control field and trims the trailing newline, so the value
    // compares directly with plain literals and with the architecture string.
    QByteArray Field(const char* field) {
        return RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QString::fromLatin1(field)})
            .out.trimmed();
    }

    QByteArray architecture;
    QString name, deb;
};

TEST_F(Package, IsNamedAfterThePackageVersionAndArchitecture) {
    EXPECT_EQ(name, QStringLiteral("kepiro_%1_%2.deb")
                        .arg(QStringLiteral(KEPIRO_VERSION), QString::fromLatin1(architecture)));
}

TEST_F(Package, ControlFieldsNameThePackageAndWhatItNeeds) {
    EXPECT_EQ(Field("Package"), "kepiro");
    EXPECT_EQ(Field("Version"), KEPIRO_VERSION);
    EXPECT_EQ(Field("Architecture"), architecture);
    EXPECT_EQ(Field("Section"), "education");
    EXPECT_FALSE(Field("Maintainer").isEmpty());
    EXPECT_FALSE(Field("Description").isEmpty());
    // The libraries come from dpkg-shlibdeps; the font and the history's SQLite plugin are named
    // by hand.
    const QByteArray depends = Field("Depends");
    // Each name is only looked for as a substring of the whole Depends line. Version constraints
    // and the order dpkg-shlibdeps chooses therefore do not matter, and libqt6sql6 is also found
    // inside libqt6sql6-sqlite.
    for (const char* dependency :
         {"fonts-ipafont-gothic", "libqt6sql6-sqlite", "libqt6charts6", "libqt6sql6", "libqt6widgets6",
          "libqt6printsupport6", "libsdl2-2.0-0", "libc6", "libstdc++6"})
        EXPECT_TRUE(depends.contains(dependency)) << dependency << " missing from: " << depends.toStdString();
}

TEST_F(Package, HoldsTheInstalledLayoutOwnedByRoot) {
    // "dpkg-deb -c" lists the data archive in tar's verbose form. Once simplified() collapses runs
    // of blanks, column 0 is the mode, 1 the owner/group and 5 the path.
    const Outcome list = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    // "-rwxr-xr-x root/root   12345 2026-01-01 00:00 ./usr/bin/kepiro"
    QMap<QString, QString> modes;
    for (const QByteArray& line : list.out.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        // Lines with fewer than six columns are skipped, such as the empty piece after the final
        // newline.
        if (columns.size() < 6)
            continue;
        EXPECT_EQ(columns[1], "root/root") << line.toStdString();
        const QString path = QString::fromUtf8(columns[5]);
        // Every entry must be either the archive root "./" or something under ./usr/.
        EXPECT_TRUE(path == QStringLiteral("./") || path.startsWith(QStringLiteral("./usr/")))
            << path.toStdString();
        modes[path] = QString::fromLatin1(columns[0]);
    }
    const struct {
        const char* path;
        const char* mode;
    } expected[] = {
        {"./usr/bin/kepiro", "-rwxr-xr-x"},
        {"./usr/bin/dadazoz", "-rwxr-xr-x"},
        {"./usr/share/kepiro/OneOK.wav", "-rw-r--r--"},
        {"./usr/share/kepiro/AllOK.wav", "-rw-r--r--"},
        {"./usr/share/applications/kepiro.desktop", "-rw-r--r--"},
        {"./usr/share/applications/dadazoz.desktop", "-rw-r--r--"},
        {"./usr/share/mime/packages/kepiro.xml", "-rw-r--r--"},
        {"./usr/share/metainfo/org.kepiro.kepiro.metainfo.xml", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/48x48/apps/kepiro.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/48x48/apps/dadazoz.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/48x48/mimetypes/application-x-kepiro-document.png", "-rw-r--r--"},
        {"./usr/share/man/man1/kepiro.1.gz", "-rw-r--r--"},
        {"./usr/share/man/man1/dadazoz.1.gz", "-rw-r--r--"},
        {"./usr/share/doc/kepiro/copyright", "-rw-r--r--"},
        {"./usr/share/doc/kepiro/changelog.gz", "-rw-r--r--"},
        {"./usr/share/doc/kepiro/examples/sample.kwz", "-rw-r--r--"},
        {"./usr/share/doc/kepiro/examples/sample.xlsx", "-rw-r--r--"},
        {"./usr/share/kepiro/", "drwxr-xr-x"},
        {"./usr/share/doc/kepiro/examples/", "drwxr-xr-x"},
    };
    // A path that is not in the listing gives an empty string from value(), which fails against
    // its mode. The loop therefore also checks that each file is present. Directory entries carry
    // a trailing slash.
    for (const auto& e : expected)
        EXPECT_EQ(modes.value(QString::fromLatin1(e.path)), QString::fromLatin1(e.mode)) << e.path;
    // The two programs and nothing else of the build.
    QStringList programs;
    // QMap keys come back sorted, so the expected list is in alphabetical order. The "./usr/bin/"
    // directory entry itself is left out, so any other file in that folder makes the lists differ.
    for (const QString& path : modes.keys())
        if (path.startsWith(QStringLiteral("./usr/bin/")) && path != QStringLiteral("./usr/bin/"))
            programs << path;
    EXPECT_EQ(programs,
              QStringList({QStringLiteral("./usr/bin/dadazoz"), QStringLiteral("./usr/bin/kepiro")}));
}

// lintian reports no error; its warnings and notes are printed for the log.
TEST_F(Package, LintianFindsNoError) {
    // A missing lintian is a failure rather than a skip.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        FAIL() << "lintian is not installed";
    // With "--fail-on error", lintian's exit code reflects errors only; warnings and notes still
    // appear in its output.
    const Outcome run =
        RunProgram(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"), deb},
                   QProcessEnvironment::systemEnvironment(), 500000);
    std::printf("%s%s", run.out.constData(), run.err.constData());
    EXPECT_EQ(run.code, 0);
    // Lines beginning "E: " are lintian's error tags. Checking them as well as the exit code names
    // each error in the failure message.
    for (const QByteArray& line : run.out.split('\n'))
        EXPECT_FALSE(line.startsWith("E: ")) << line.toStdString();
}

} // namespace
