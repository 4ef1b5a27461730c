/*
 * Checks the tree installed under INSTALL_PREFIX by comparing its files with the source tree,
 * decoding its icons, running outside validators on its desktop entries, metainfo, manual pages
 * and MIME type, and running the installed programs themselves. Every path goes through Installed,
 * and file contents go through ReadFile. Each outside tool is run by RunProgram, whose Outcome
 * carries the exit code and the captured stdout and stderr. Tests that need a tool first assert
 * HasTool, so a missing tool fails with a named reason. The InstalledOnScreen fixture starts an X
 * server for each test, launches one program at a time in it and polls xdotool until that
 * program's window appears.
 */
#include "PlayedExactly.h"
#include "support/ModalHelper.h"
#include "support/RunProgram.h"
#include "support/XServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// The tree that `cmake --install` makes, staged with DESTDIR and run from there as an installed
// program runs.

namespace {

// Both come from compile-time macros, and every installed path the tests use is built from
// kPrefix.
const QString kPrefix = QStringLiteral(INSTALL_PREFIX);
const QString kSource = QStringLiteral(PROJECT_SOURCE_DIR);

// A missing file and an empty file both give an empty array, which is why a source file is
// asserted non-empty before it is compared with its installed copy.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The relative path must not start with a slash: "bin/kepiro" gives kPrefix + "/bin/kepiro".
QString Installed(const QString& relative) {
    return kPrefix + u'/' + relative;
}

// Searches PATH; findExecutable returns an empty string when the tool is not there.
bool HasTool(const char* tool) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

TEST(InstalledTree, HoldsTheProgramsAndTheFilesTheyNeed) {
    for (const char* program : {"bin/kepiro", "bin/dadazoz"}) {
        SCOPED_TRACE(program);
        const QFileInfo info(Installed(QString::fromLatin1(program)));
        EXPECT_TRUE(info.isFile() && info.isExecutable());
    }
    // Installed unchanged from the source tree.
    const struct {
        const char* installed;
        const char* source;
    } copies[] = {
        {"share/kepiro/OneOK.wav", "sound/OneOK.wav"},
        {"share/kepiro/AllOK.wav", "sound/AllOK.wav"},
        {"share/doc/kepiro/examples/sample.kwz", "samples/sample.kwz"},
        {"share/doc/kepiro/examples/sample.xlsx", "samples/sample.xlsx"},
        {"share/doc/kepiro/copyright", "packaging/copyright"},
        {"share/applications/dadazoz.desktop", "packaging/dadazoz.desktop"},
        {"share/metainfo/org.kepiro.kepiro.metainfo.xml", "packaging/org.kepiro.kepiro.metainfo.xml"},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE(c.installed);
        const QByteArray source = ReadFile(kSource + u'/' + QString::fromLatin1(c.source));
        // Without this guard, a source path that is missing and an installed path that is missing
        // would both read as empty and compare equal.
        ASSERT_FALSE(source.isEmpty());
        EXPECT_EQ(ReadFile(Installed(QString::fromLatin1(c.installed))), source);
    }
    for (const char* file :
         {"share/applications/kepiro.desktop", "share/mime/packages/kepiro.xml", "share/man/man1/kepiro.1.gz",
          "share/man/man1/dadazoz.1.gz", "share/doc/kepiro/changelog.gz"}) {
        SCOPED_TRACE(file);
        // QFileInfo::size is 0 for a missing file, so this one check catches both a missing file
        // and an empty one.
        EXPECT_GT(QFileInfo(Installed(QString::fromLatin1(file))).size(), 0);
    }
    // Nothing of the build: no sounds beside the programs, no test programs.
    EXPECT_EQ(QDir(Installed(QStringLiteral("bin"))).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("dadazoz"), QStringLiteral("kepiro")}));
}

TEST(InstalledTree, IconsAreSquarePngsOfTheirFolderSize) {
    // 8 sizes times 3 icons make 24 images, and each must be a PNG that decodes, is exactly size
    // by size, and has alpha.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        for (const char* icon :
             {"apps/kepiro.png", "apps/dadazoz.png", "mimetypes/application-x-kepiro-document.png"}) {
            const QString path = Installed(QStringLiteral("share/icons/hicolor/%1x%1/").arg(size)) + icon;
            SCOPED_TRACE(path.toStdString());
            const QImage image(path, "PNG");
            // The size and alpha checks mean nothing on a null image, so the test stops at the
            // first icon that is missing or cannot be decoded.
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(size, size));
            EXPECT_TRUE(image.hasAlphaChannel());
        }
    }
}

TEST(InstalledPrograms, KepiroPrintsTheVersionOfTheBuild) {
    // KEPIRO_VERSION is a compile-time string, and the run is given 20000 ms to finish.
    const Outcome run = RunProgram(Installed(QStringLiteral("bin/kepiro")), {QStringLiteral("--version")},
                                   QProcessEnvironment::systemEnvironment(), 20000);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(KEPIRO_VERSION)) << run.out.toStdString();
}

TEST(InstalledPrograms, KepiroChecksTheInstalledSampleClean) {
    const Outcome run = RunProgram(
        Installed(QStringLiteral("bin/kepiro")),
        {QStringLiteral("--check"), Installed(QStringLiteral("share/doc/kepiro/examples/sample.kwz"))});
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
}

// A copy of the probe in the installed bin/ finds each sound in ../share/kepiro/ and plays it byte
// for byte on SDL's disk driver.
// The modules the program loads on first use come from lib/kepiro/ beside bin/: the history's
// report runs, and the sound output plays, from the installed tree alone.
TEST(InstalledPrograms, KepiroLoadsItsModulesFromLibKepiro) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing XDG_DATA_HOME at a temporary folder keeps the run from writing into the real user
    // data folder.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    // With LD_DEBUG=files the glibc loader reports each library it loads on stderr, which the
    // check of run.err relies on.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const Outcome run = RunProgram(
        Installed(QStringLiteral("bin/kepiro")),
        {QStringLiteral("--history"), Installed(QStringLiteral("share/doc/kepiro/examples/sample.kwz"))},
        env);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("date\tmode\t")) << run.out.toStdString();
    // The "/bin/../lib/kepiro/" form shows the module was found relative to the program's own
    // folder, not on a system path. The other modules are not loaded by --history, so the loop
    // only checks that their files exist.
    EXPECT_TRUE(run.err.contains("/bin/../lib/kepiro/libkepiro_history.so [0];  dynamically loaded"))
        << "loaded from lib/kepiro/";
    for (const char* module : {"libkepiro_audio.so", "libkepiro_print.so", "libkepiro_tables.so"})
        EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("lib/kepiro/") + QLatin1String(module))).isFile()) << module;
}

TEST(InstalledPrograms, SoundsAreFoundFromBinThroughShareKepiro) {
    const QString bin = Installed(QStringLiteral("bin/"));
    // With no sound beside the programs, the probe can only have found the sound through
    // share/kepiro.
    ASSERT_FALSE(QFile::exists(bin + QStringLiteral("OneOK.wav")));
    // The test's pid is part of the name so that concurrent runs do not overwrite each other's
    // probe. The copy sits in bin so that the probe's own location is inside the installed tree.
    const QString probe = bin + QStringLiteral("sound-probe-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(SOUND_PROBE), probe));
    QTemporaryDir output;
    for (const char* name : {"OneOK.wav", "AllOK.wav"}) {
        SCOPED_TRACE(name);
        const QString raw = output.filePath(QString::fromLatin1(name) + QStringLiteral(".raw"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // SDL's disk driver writes the mixed output to SDL_DISKAUDIOFILE instead of to a device.
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), raw);
        const Outcome run = RunProgram(probe, {QString::fromLatin1(name)}, env);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        const QString expected = Installed(QStringLiteral("share/kepiro/")) + name;
        // The probe prints the path it used. canonicalFilePath resolves ".." and symlinks, and
        // gives an empty string for a missing file.
        EXPECT_EQ(QFileInfo(QString::fromUtf8(run.out.trimmed())).canonicalFilePath(),
                  QFileInfo(expected).canonicalFilePath());
        const QByteArray file = ReadFile(kSource + QStringLiteral("/sound/") + name);
        // The bytes after a plain WAV file's 44-byte header are its samples, and PlayedExactly
        // compares those samples with the raw output.
        ASSERT_GT(file.size(), 44);
        const QByteArray played = ReadFile(raw);
        EXPECT_TRUE(PlayedExactly(played.toStdString(), {file.mid(44).toStdString()}, 44100, '\0'));
    }
    QFile::remove(probe);
}

TEST(InstalledFiles, DesktopEntriesPassTheValidatorAndNameWhatTheMenuNeeds) {
    ASSERT_TRUE(HasTool("desktop-file-validate")) << "desktop-file-utils is not installed";
    const struct {
        const char* file;
        QStringList lines;
    } entries[] = {
        {"kepiro.desktop",
         {"Exec=kepiro %f", "MimeType=application/x-kepiro-document;", "Categories=Education;", "Icon=kepiro",
          "Name=KEPIRO", "Actions=edit;", "[Desktop Action edit]", "Name[ja]=問題を編集",
          "Exec=kepiro --edit %f"}},
        {"dadazoz.desktop", {"Exec=dadazoz", "Categories=Education;Utility;Calculator;", "Icon=dadazoz"}},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.file);
        const QString path = Installed(QStringLiteral("share/applications/")) + entry.file;
        const Outcome run = RunProgram(QStringLiteral("desktop-file-validate"), {path});
        EXPECT_EQ(run.code, 0);
        // Hints are advice; errors and warnings are not accepted.
        EXPECT_FALSE(run.out.contains("error") || run.out.contains("warning")) << run.out.toStdString();
        // Splitting on '\n' and testing contains matches whole lines, so "Exec=kepiro %f" is not
        // satisfied by "Exec=kepiro --edit %f".
        const QList<QByteArray> lines = ReadFile(path).split('\n');
        for (const QString& line : entry.lines)
            EXPECT_TRUE(lines.contains(line.toUtf8())) << line.toStdString();
        // Both languages for the name and the comment.
        for (const char* key : {"Name[ja]=", "Comment=", "Comment[ja]=", "GenericName=", "GenericName[ja]="})
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& l) {
                // A prefix test is enough to tell the keys apart: "Comment=" does not match
                // "Comment[ja]=", because '[' comes where '=' is expected.
                return l.startsWith(key);
            })) << key;
    }
}

TEST(InstalledFiles, MetainfoPassesTheValidator) {
    // --no-net keeps the validator from making network checks, so the result does not depend on
    // network access.
    ASSERT_TRUE(HasTool("appstreamcli")) << "appstream is not installed";
    const Outcome run =
        RunProgram(QStringLiteral("appstreamcli"),
                   {QStringLiteral("validate"), QStringLiteral("--no-net"),
                    Installed(QStringLiteral("share/metainfo/org.kepiro.kepiro.metainfo.xml"))});
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
}

TEST(InstalledFiles, ManualPagesFormatWithoutWarnings) {
    ASSERT_TRUE(HasTool("man")) << "man-db is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed locale and an 80-column width keep the formatting and its warnings independent of
    // the user's terminal and settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    for (const char* page : {"kepiro", "dadazoz"}) {
        SCOPED_TRACE(page);
        // --warnings makes the formatter report problems on stderr, -E sets the output encoding,
        // and -l reads the argument as a file rather than a page name.
        const Outcome run =
            RunProgram(QStringLiteral("man"),
                       {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                        QStringLiteral("-l"),
                        Installed(QStringLiteral("share/man/man1/%1.1.gz").arg(QString::fromLatin1(page)))},
                       env);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, QByteArray());
        // The sections a reader looks for.
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"})
            EXPECT_TRUE(run.out.contains(section)) << section;
    }
}

// The version of the build is the one the package documents name.
TEST(InstalledFiles, DocumentsNameTheVersionOfTheBuild) {
    const QByteArray version = KEPIRO_VERSION;
    const QByteArray changelog =
        RunProgram(QStringLiteral("gzip"),
                   {QStringLiteral("-dc"), Installed(QStringLiteral("share/doc/kepiro/changelog.gz"))})
            .out;
    // The space after ")" stops version "1.2" from matching a changelog headed "kepiro (1.2.1)".
    EXPECT_TRUE(changelog.startsWith("kepiro (" + version + ") ")) << changelog.left(40).toStdString();
    for (const char* page : {"kepiro.1.gz", "dadazoz.1.gz"}) {
        const QByteArray text =
            RunProgram(QStringLiteral("gzip"),
                       {QStringLiteral("-dc"), Installed(QStringLiteral("share/man/man1/")) + page})
                .out;
        EXPECT_TRUE(text.contains("\"KEPIRO " + version + "\"")) << page;
    }
    const QByteArray metainfo =
        ReadFile(Installed(QStringLiteral("share/metainfo/org.kepiro.kepiro.metainfo.xml")));
    // match takes the first <release> element, which must be the build's version. With no release
    // element, captured(1) is empty and the comparison fails.
    const QRegularExpression firstRelease(QStringLiteral("<release version=\"([^\"]*)\""));
    EXPECT_EQ(firstRelease.match(QString::fromUtf8(metainfo)).captured(1).toUtf8(), version);
}

// The shared-mime-info tool accepts the type: quiz files get it by their extension, with a comment
// in English and in Japanese.
TEST(InstalledFiles, MimeTypeGivesQuizFilesTheirType) {
    ASSERT_TRUE(HasTool("update-mime-database")) << "shared-mime-info is not installed";
    QTemporaryDir data;
    // update-mime-database reads packages/ and writes its generated files into this temporary tree
    // only.
    QDir().mkpath(data.filePath(QStringLiteral("mime/packages")));
    ASSERT_TRUE(QFile::copy(Installed(QStringLiteral("share/mime/packages/kepiro.xml")),
                            data.filePath(QStringLiteral("mime/packages/kepiro.xml"))));
    const Outcome run =
        RunProgram(QStringLiteral("update-mime-database"), {data.filePath(QStringLiteral("mime"))});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Each globs2 line is weight:type:glob, so matching "type:glob" accepts any weight.
    EXPECT_TRUE(ReadFile(data.filePath(QStringLiteral("mime/globs2")))
                    .contains("application/x-kepiro-document:*.kwz"));
    const QByteArray type = ReadFile(data.filePath(QStringLiteral("mime/application/x-kepiro-document.xml")));
    EXPECT_TRUE(type.contains("<comment>KEPIRO Document</comment>")) << type.toStdString();
    EXPECT_TRUE(type.contains("<comment xml:lang=\"ja\">")) << type.toStdString();
}

// The installed programs in a real X server.
class InstalledOnScreen : public ::testing::Test {
protected:
    // env is built once per test from the server and the temporary home, and both the program and
    // xdotool run with it.
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            ASSERT_TRUE(HasTool(tool)) << tool << " is not installed";
        ASSERT_TRUE(x.Start());
        env = x.ProgramEnvironment(home.path());
    }

    // Stops a program a failed test left running, before the members, the X server included, are
    // destroyed.
    void TearDown() override { StopProgram(); }

    void StopProgram() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // Starts `path` and waits for its window.
    bool StartAndWaitForWindow(const QString& path, const QString& windowName) {
        // Forwarding stderr puts the program's messages into the test log, where a failed start
        // can be read.
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(path, {});
        if (!program.waitForStarted(10000))
            return false;
        bool shown = false;
        WaitFor(
            [&] {
                // xdotool prints the ids of visible windows whose name matches the regex, and
                // empty output means there is none yet.
                shown = !RunProgram(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), windowName},
                                    env)
                             .out.trimmed()
                             .isEmpty();
                return shown || program.state() == QProcess::NotRunning;
            },
            20000);
        return shown;
    }

    XServer x;
    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess program;
};

TEST_F(InstalledOnScreen, DadazozShowsItsWindow) {
    // The ^ and $ anchors make only this exact title match.
    EXPECT_TRUE(
        StartAndWaitForWindow(Installed(QStringLiteral("bin/dadazoz")), QStringLiteral("^簡易電卓$")));
}

// The installed kepiro leaves the user's data folder alone; the same program copied anywhere else
// enters its desktop entry and the quiz file type there, as a program run from a build folder does.
TEST_F(InstalledOnScreen, OnlyAProgramOutsideAnInstalledTreeRegistersItselfForTheUser) {
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("kepiro"));
    // The copy lives outside the prefix, so it does not count as part of an installed tree.
    ASSERT_TRUE(QFile::copy(Installed(QStringLiteral("bin/kepiro")), copy));
    const struct {
        QString program;
        bool registers;
    } cases[] = {
        {copy, true},
        {Installed(QStringLiteral("bin/kepiro")), false},
    };
    const QString data = home.filePath(QStringLiteral("data"));
    const QString desktop = data + QStringLiteral("/applications/kepiro.desktop");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // Clearing the data folder on every pass keeps files written in the first case from
        // satisfying the second.
        QDir(data).removeRecursively();
        ASSERT_TRUE(StartAndWaitForWindow(c.program, QStringLiteral("^無題 - KEPIRO$")));
        // The entry is written once the window shows; the copy above shows how soon that is, so
        // the installed program is given several times as long to write nothing.
        WaitFor([&] { return QFile::exists(desktop) && QFile::exists(data + "/mime/packages/kepiro.xml"); },
                c.registers ? 10000 : 2000);
        const QByteArray entry = ReadFile(desktop);
        EXPECT_EQ(!entry.isEmpty(), c.registers);
        EXPECT_EQ(QFile::exists(data + QStringLiteral("/mime/packages/kepiro.xml")), c.registers);
        if (c.registers) {
            // The entry names the copy by its full quoted path, followed by %f.
            EXPECT_TRUE(entry.contains("Exec=\"" + c.program.toUtf8() + "\" %f\n"));
        } else {
            // Even an empty data folder counts as a write here, so the folder itself must be
            // absent.
            EXPECT_FALSE(QFileInfo::exists(data)) << "the installed program wrote under its data folder";
        }
        // Both cases wait for the same window title, so the first program must be gone before the
        // next search, or its window would be found instead.
        StopProgram();
    }
}

} // namespace
