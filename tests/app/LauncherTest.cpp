/*
 * Checks how the calculator launcher picks and starts a program, and that the about dialog shows
 * its icon and version. The fixture builds four folders under one temporary root, makes one of
 * them the working directory and another the whole PATH, and writes small shell scripts that each
 * append a tag to a shared log. A test writes the scripts it needs and calls LaunchCalculator
 * through Launch, while a MessageBoxRecorder catches any message. It then polls the log to learn
 * which script ran and how often. TearDown puts the working directory and PATH back, since both
 * belong to the whole test process.
 */
#include "app/CAboutDlg.h"
#include "app/CalculatorLauncher.h"
#include "support/ModalHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compared whole with the recorded message box text when no calculator can be found.
const QString kPrepare = QStringLiteral("dadazoz.exeを用意してください");

// A working directory, the program's own folder, a PATH folder and a fallback folder of their
// own. Every fake program appends its name to one log, so the log tells which programs started and
// how often.
class CalculatorLauncher : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Captured when the fixture is built, before SetUp changes them, so TearDown can restore the
    // state the next test expects.
    QString savedDir = QDir::currentPath();
    QByteArray savedPath = qgetenv("PATH");

    void SetUp() override {
        for (const char* folder : {"work", "program", "bin", "fallback"})
            QDir(root.path()).mkpath(folder);
        QDir::setCurrent(Folder("work"));
        // Only the temporary bin folder is on PATH, so calculators installed on the machine cannot
        // be found and spoil the result.
        qputenv("PATH", Folder("bin").toUtf8());
    }
    void TearDown() override {
        QDir::setCurrent(savedDir);
        qputenv("PATH", savedPath);
    }
    QString Folder(const char* name) const { return root.filePath(QString::fromLatin1(name)); }
    QString Log() const { return root.filePath(QStringLiteral("started.log")); }

    // Writes an executable script that logs `tag` when it runs.
    QString FakeProgram(const char* folder, const QString& name, const QString& tag) {
        QString path = QDir(Folder(folder)).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Appending with >> leaves one line per run, so two starts show as two lines. The log path
        // is single-quoted so that a space in the temporary root survives; the tag, always one
        // word here, is left bare.
        file.write("#!/bin/sh\necho " + tag.toUtf8() + " >> '" + QFile::encodeName(Log()) + "'\n");
        file.close();
        // Without the owner's execute bit the launcher must treat the script as not found, which
        // NothingFoundAsksForTheCalculatorOnce relies on.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList Started() const {
        QFile file(Log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, so one run gives exactly
        // one entry.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A bare name to be searched for in folders, then two absolute fallback paths.
    QStringList Programs() const {
        return {QStringLiteral("dadazoz"),
                QDir(Folder("fallback")).filePath(QStringLiteral("gnome-calculator")),
                QDir(Folder("fallback")).filePath(QStringLiteral("xcalc"))};
    }
    bool Launch() { return LaunchCalculator(Programs(), Folder("program") + QLatin1Char('/')); }
};

TEST_F(CalculatorLauncher, StartsTheFirstCalculatorFound) {
    // Each flag says whether a script is written in that place; started is the tag expected as the
    // log's only line.
    struct Row {
        const char* name;
        bool inProgramFolder, inWorkingDir, onPath, firstFallback, secondFallback;
        const char* path; // PATH, "bin" standing for the PATH folder's absolute name
        const char* started;
    };
    // In the sixth row the PATH splits into an empty entry, ".", "./", the absolute bin folder and
    // "work". Only the working directory holds dadazoz there, so starting gnome shows that empty
    // and relative entries are skipped.
    const Row rows[] = {
        {"dadazoz in the program's folder", true, false, false, true, true, "bin", "program"},
        {"dadazoz on PATH", false, false, true, true, true, "bin", "path"},
        {"the program's folder before PATH", true, true, true, false, false, "bin", "program"},
        {"PATH before the working directory", false, true, true, false, false, "bin", "path"},
        {"never the working directory", false, true, false, true, true, "bin", "gnome"},
        {"nor an empty or relative PATH entry", false, true, false, true, true, ":.:./:bin:work", "gnome"},
        {"only the first fallback", false, false, false, true, true, "bin", "gnome"},
        {"only the second fallback", false, false, false, false, true, "bin", "xcalc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from empty folders and an empty log, so a script or line left by the
        // row before cannot be found or counted.
        QFile::remove(Log());
        for (const char* folder : {"work", "program", "bin", "fallback"})
            for (const QString& file : QDir(Folder(folder)).entryList(QDir::Files))
                QFile::remove(QDir(Folder(folder)).filePath(file));
        if (row.inProgramFolder)
            FakeProgram("program", "dadazoz", "program");
        if (row.inWorkingDir)
            FakeProgram("work", "dadazoz", "work");
        if (row.onPath)
            FakeProgram("bin", "dadazoz", "path");
        if (row.firstFallback)
            FakeProgram("fallback", "gnome-calculator", "gnome");
        if (row.secondFallback)
            FakeProgram("fallback", "xcalc", "xcalc");
        QStringList path = QString::fromLatin1(row.path).split(QLatin1Char(':'));
        // Anchored so that only a token that is exactly bin is replaced, leaving ".", "./" and
        // "work" relative.
        path.replaceInStrings(QRegularExpression(QStringLiteral("^bin$")), Folder("bin"));
        qputenv("PATH", path.join(QLatin1Char(':')).toUtf8());

        MessageBoxRecorder messages;
        EXPECT_TRUE(Launch());
        // The script runs as a separate process, so the log is polled until a line appears before
        // its content is compared.
        EXPECT_TRUE(WaitFor([&] { return !Started().isEmpty(); }));
        EXPECT_EQ(Started(), QStringList{row.started});
        EXPECT_TRUE(messages.texts.isEmpty());
    }
}

// Launch is called twice in a row; two lines in the log show that a second use starts a second
// process rather than reusing the first.
TEST_F(CalculatorLauncher, EveryUseStartsAnotherCalculator) {
    FakeProgram("bin", "dadazoz", "path");
    EXPECT_TRUE(Launch());
    EXPECT_TRUE(Launch());
    EXPECT_TRUE(WaitFor([&] { return Started().size() == 2; }));
    EXPECT_EQ(Started(), (QStringList{"path", "path"}));
}

TEST_F(CalculatorLauncher, NothingFoundAsksForTheCalculatorOnce) {
    // A file that is not executable does not count as found, nor does one in the working directory.
    FakeProgram("program", "dadazoz", "program");
    // The script stays in place but loses its execute bit.
    QFile::setPermissions(QDir(Folder("program")).filePath("dadazoz"), QFile::ReadOwner | QFile::WriteOwner);
    FakeProgram("work", "dadazoz", "work");
    // The "." entry names the working directory, which holds an executable dadazoz, and bin is
    // empty; neither may count as found.
    qputenv("PATH", QByteArrayLiteral(".:") + Folder("bin").toUtf8());
    MessageBoxRecorder messages;
    EXPECT_FALSE(Launch());
    EXPECT_EQ(messages.texts, QStringList{kPrepare});
    EXPECT_EQ(messages.captions, QStringList{QStringLiteral("KEPIRO")});
    EXPECT_TRUE(Started().isEmpty());
}

TEST_F(CalculatorLauncher, TheRunningProgramsFolderIsTheDefault) {
    // The test program lies in the build folder beside the real calculator.
    const QString besideUs = QCoreApplication::applicationDirPath() + QStringLiteral("/dadazoz");
    // Skipped when the build did not place dadazoz beside the test binary.
    if (!QFileInfo(besideUs).isExecutable())
        GTEST_SKIP() << "no dadazoz beside the test program";
    qputenv("PATH", Folder("bin").toUtf8());
    // ResolveCalculator must return the canonical path, so a symbolic link in the build path does
    // not make the two names differ.
    EXPECT_EQ(ResolveCalculator(QStringLiteral("dadazoz")), QFileInfo(besideUs).canonicalFilePath());
}

TEST(AboutBox, ShowsIconAndVersionAndClosesWithOkOrEscape) {
    // The dialog is shown twice: closing it with its button named "1" must give Accepted, and
    // closing it with Escape must give Rejected.
    for (bool escape : {false, true}) {
        CAboutDlg dlg;
        // The callback is registered before DoModal and runs once the dialog is shown, so the
        // checks see the live dialog.
        WhenModal([escape](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("KEPIROのﾊﾞｰｼﾞｮﾝ情報"));
            bool version = false, icon = false;
            for (QLabel* label : d->findChildren<QLabel*>()) {
                version |= label->text() == QStringLiteral("KEPIRO Version 1.1");
                // One label must carry the version text and some label must carry a pixmap, the
                // icon.
                icon |= !label->pixmap().isNull();
            }
            EXPECT_TRUE(version);
            EXPECT_TRUE(icon);
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        EXPECT_EQ(dlg.DoModal(), escape ? QDialog::Rejected : QDialog::Accepted);
    }
}

} // namespace
