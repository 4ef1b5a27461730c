// Files that pass for regular files but never end or are far too large, and outputs that are not
// files at all: every mode refuses them with a message and exit code 2, and the window with its
// message, without a signal and without changing anything.
#include "quiz/CKEPIRODoc.h"
#include "support/ModalHelper.h"
#include "support/QuizFiles.h"
#include "support/RunProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Outcome RunKepiro(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return RunProgram(QCoreApplication::applicationDirPath() + "/kepiro", arguments, env);
}

// A sparse file of 100 GB: nothing of it is on the disk.
bool MakeSparse(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && ::ftruncate(file.handle(), off_t{100} << 30) == 0;
}

TEST(HostileFiles, EndlessAndHugeInputsAreRefusedInEveryMode) {
    QTemporaryDir dir;
    ASSERT_TRUE(MakeSparse(dir.filePath("huge.kwz")));
    ASSERT_TRUE(MakeSparse(dir.filePath("huge.csv")));
    // A file in /proc says it is empty and goes on for gigabytes.
    ASSERT_TRUE(QFile::link("/proc/self/pagemap", dir.filePath("endless.kwz")));
    ASSERT_TRUE(QFile::link("/proc/self/pagemap", dir.filePath("endless.csv")));
    const QString out = dir.filePath("out");
    for (const char* name : {"huge", "endless"}) {
        const QString quiz = dir.filePath(QString(name) + ".kwz"),
                      table = dir.filePath(QString(name) + ".csv");
        const QStringList runs[] = {{"--check", quiz},
                                    {"--dump", quiz},
                                    {"--export", quiz, "-o", out + ".csv"},
                                    {"--import", table, "-o", out + ".kwz"}};
        for (const QStringList& arguments : runs) {
            const Outcome result = RunKepiro(arguments);
            const std::string what = arguments.join(' ').toStdString();
            EXPECT_EQ(result.code, 2) << what << ": " << result.err.constData();
            EXPECT_TRUE(result.err.contains("larger than 256 MiB")) << what << ": " << result.err.constData();
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4)
        << "no output and no temporary file";
}

TEST(HostileFiles, AQuizTooLargeToReadIsNotOpenedInTheWindow) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.kwz");
    ASSERT_TRUE(MakeSparse(huge));
    CKEPIRODoc doc;
    MessageBoxRecorder messages;
    EXPECT_EQ(doc.OnOpenDocument(huge), CKEPIRODoc::OpenOutcome::Failed);
    EXPECT_EQ(messages.texts, QStringList{huge + " を開けませんでした。"});
    EXPECT_EQ(doc.m_bLoaded, 0);
}

// An output that is not a regular file is left as it is: nothing replaces a pipe, a device or a
// folder with a file.
TEST(HostileFiles, OutputsThatAreNotFilesAreRefused) {
    QTemporaryDir dir;
    const QString quiz = WriteTwoQuestionQuiz(dir, "q.kwz");
    const QString table = dir.filePath("q.csv");
    ASSERT_EQ(RunKepiro({"--export", quiz, "-o", table}).code, 0);
    const QString pipe = dir.filePath("pipe"), device = dir.filePath("null"), folder = dir.filePath("folder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", device));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    for (const QString& target : {pipe, device, folder}) {
        for (const QStringList& arguments :
             {QStringList{"--import", table, "-o", target}, QStringList{"--export", quiz, "-o", target}}) {
            const Outcome result = RunKepiro(arguments);
            const std::string what = arguments.join(' ').toStdString();
            EXPECT_EQ(result.code, 2) << what;
            EXPECT_TRUE(result.err.contains("cannot write")) << what << ": " << result.err.constData();
        }
    }
    struct stat status {};
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    EXPECT_EQ(QFileInfo(device).symLinkTarget(), "/dev/null");
    EXPECT_TRUE(::stat("/dev/null", &status) == 0 && S_ISCHR(status.st_mode));
    EXPECT_TRUE(QFileInfo(folder).isDir() && QDir(folder).isEmpty());
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        (QStringList{"folder", "null", "pipe", "q.csv", "q.kwz"}));
}

} // namespace
