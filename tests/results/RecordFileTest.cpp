// The answer record file under conditions a test cannot make inside its own process: another user,
// a full disk, failing system calls, pipes and devices at the record's place, and saves killed at
// any moment. Each case runs the record code in record_file_helper and waits for it with a bound;
// a rival save that keeps the record locked is a thread of the test.
#include "platform/core/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KEPIRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEPIRO_ASAN 1
#endif
#endif
#ifdef KEPIRO_ASAN
extern "C" void __asan_init();
#endif

// Messages and file names show as text when a check fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kCreate = QStringLiteral("正解率を記録するファイルを作成します");
const QString kCannotCreate = QStringLiteral("ファイルを作れませんでした");
const QString kCannotSave = QStringLiteral("正解率ファイルに保存できませんでした");
const QString kCannotRead = QStringLiteral("正解率ファイル「q.hkd」を読めませんでした");
const QByteArray kOld = "'hkd2\r\n1/2\r\n3/4\r\n";
const QByteArray kNew = "'hkd2\r\n5/6\r\n7/8\r\n";

struct HelperRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QStringList messages; // standard error, one line each
};

// Runs the helper, behind `wrapper` when given, and waits for it at most `timeoutMs`: a load or
// save that hangs fails the test instead of stopping the run.
HelperRun RunHelper(const QStringList& arguments, const QStringList& wrapper = {},
                    const QStringList& environment = {}, int timeoutMs = 20000) {
    QProcess process;
    QStringList all = wrapper.mid(1);
    all << QStringLiteral(RECORD_FILE_HELPER) << arguments;
    process.setProgram(wrapper.isEmpty() ? QStringLiteral(RECORD_FILE_HELPER) : wrapper.first());
    process.setArguments(wrapper.isEmpty() ? arguments : all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    process.start();
    HelperRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.messages = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

// The preloaded fault library; a sanitizer runtime that must come first in the list goes before it.
QString FaultPreload() {
    QString preload = QStringLiteral(RECORD_FAULT_SHIM);
#ifdef KEPIRO_ASAN
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&__asan_init), &info) && info.dli_fname &&
        QFileInfo(info.dli_fname).fileName().startsWith("libasan"))
        preload = QString::fromLocal8Bit(info.dli_fname) + ':' + preload;
#endif
    return preload;
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// The messages without the reason each failure names in brackets; a failure without one is kept
// whole, so that it shows.
QStringList Heads(const QStringList& messages) {
    QStringList heads;
    for (const QString& message : messages)
        heads << (message.startsWith(kCreate) ? message : message.section(QStringLiteral("（"), 0, 0));
    return heads;
}

bool NamesAReason(const QString& message) {
    return message == kCreate || message.contains(QStringLiteral("（"));
}

TEST(RecordFile, FailingFileCallsKeepTheOldRecordAndSaySo) {
    struct Case {
        const char* fault;
        bool save; // an existing record saved; otherwise a new record created at the drill start
        QStringList messages;
        QByteArray after; // the record afterwards; empty: there is none
    };
    const Case cases[] = {
        {"tmpfile:ENOSPC", true, {kCannotSave}, kOld},
        {"tmpfile:EIO", true, {kCannotSave}, kOld},
        {"write:ENOSPC", true, {kCannotSave}, kOld},
        {"write:EIO", true, {kCannotSave}, kOld},
        {"short:ENOSPC", true, {kCannotSave}, kOld},
        {"fsync:EIO", true, {kCannotSave}, kOld},
        {"link:ENOSPC", true, {kCannotSave}, kOld},
        {"rename:EIO", true, {kCannotSave}, kOld},
        // The folder takes no new file: the record is rewritten in place, and put back on failure.
        {"tmpfile:EACCES", true, {}, kNew},
        {"tmpfile:EACCES,write:ENOSPC:1", true, {kCannotSave}, kOld},
        {"tmpfile:EACCES,short:ENOSPC:1", true, {kCannotSave}, kOld},
        {"tmpfile:EACCES,fsync:EIO:1", true, {kCannotSave}, kOld},
        {"tmpfile:ENOSPC", false, {kCreate, kCannotCreate}, {}},
        {"write:ENOSPC", false, {kCreate, kCannotCreate}, {}},
        {"short:ENOSPC", false, {kCreate, kCannotCreate}, {}},
        {"fsync:EIO", false, {kCreate, kCannotCreate}, {}},
        {"link:ENOSPC", false, {kCreate, kCannotCreate}, {}},
    };
    std::printf("%-32s %-6s %-40s %s\n", "fault", "step", "messages", "record afterwards");
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString record = dir.filePath("q.hkd");
        struct stat before {};
        if (c.save) {
            Write(record, kOld);
            ASSERT_EQ(::stat(record.toLocal8Bit(), &before), 0);
        }
        const QStringList environment{"LD_PRELOAD=" + FaultPreload(), "KEPIRO_FAULT_DIR=" + dir.path(),
                                      QStringLiteral("KEPIRO_FAULT=") + c.fault};
        const HelperRun run = c.save ? RunHelper({"save", record, "5/6", "7/8"}, {}, environment)
                                     : RunHelper({"load", dir.filePath("q.kwz"), "2"}, {}, environment);
        ASSERT_TRUE(run.finished) << c.fault;
        EXPECT_EQ(run.exitCode, 0) << c.fault;
        EXPECT_EQ(Heads(run.messages), c.messages) << c.fault;
        for (const QString& message : run.messages)
            EXPECT_TRUE(NamesAReason(message)) << c.fault << ": " << message.toStdString();
        EXPECT_EQ(Read(record), c.after.isEmpty() ? QByteArray("(missing)") : c.after) << c.fault;
        EXPECT_EQ(Listing(dir.path()), c.after.isEmpty() ? QStringList{} : QStringList{"q.hkd"})
            << c.fault << ": no partial file, no temporary file is left";
        struct stat after {};
        if (c.save) {
            // Kept, or rewritten in place: either way the record is still the same file.
            ASSERT_EQ(::stat(record.toLocal8Bit(), &after), 0) << c.fault;
            EXPECT_EQ(after.st_ino, before.st_ino) << c.fault;
        } else {
            EXPECT_EQ(run.out, "0/0 0/0") << c.fault;
        }
        const QByteArray bytes = Read(record);
        std::printf("%-32s %-6s %-40s %s\n", c.fault, c.save ? "save" : "create",
                    run.messages.join(" + ").toUtf8().constData(),
                    bytes == kOld          ? "old record, byte for byte"
                    : bytes == kNew        ? "new record"
                    : bytes == "(missing)" ? "none"
                                           : "DAMAGED");
    }
}

// As root every permission is granted; the helper then runs as the user nobody.
QStringList UnprivilegedWrapper(QString& reason) {
    if (geteuid() != 0)
        return {};
    const QStringList wrapper{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    const HelperRun probe = RunHelper({"probe"}, wrapper);
    if (probe.out != "ready")
        reason = "cannot run the helper as the user nobody: " + probe.messages.join(' ');
    return wrapper;
}

// Gives a file to the user nobody, as whom the helper runs: a record is only ever written when it is
// the user's own.
void GiveToNobody(const QString& path) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
}

// A data folder that the user nobody can write, for the copies kept while a file is written in place.
QStringList NobodysDataFolder(const QTemporaryDir& dir) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    return {"XDG_DATA_HOME=" + dir.path()};
}

TEST(RecordFile, ReadOnlyFolderOrRecordAsAUserWithoutRootRights) {
    QString reason;
    const QStringList wrapper = UnprivilegedWrapper(reason);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("locked");
    QDir(dir.path()).mkdir("open");
    const QString locked = dir.filePath("locked"), open = dir.filePath("open");
    Write(locked + "/q.hkd", kOld);
    Write(open + "/q.hkd", kOld);
    GiveToNobody(locked + "/q.hkd");
    GiveToNobody(open + "/q.hkd");
    QTemporaryDir data;
    const QStringList environment = NobodysDataFolder(data);
    ::chmod(dir.path().toLocal8Bit(), 0755);
    ::chmod((locked + "/q.hkd").toLocal8Bit(), 0666);
    ::chmod(locked.toLocal8Bit(), 0555);
    ::chmod((open + "/q.hkd").toLocal8Bit(), 0444);
    ::chmod(open.toLocal8Bit(), 0777);
    struct stat before;
    ASSERT_EQ(::stat((locked + "/q.hkd").toLocal8Bit(), &before), 0);

    // A folder that takes no new file: the writable record is rewritten in place.
    HelperRun run = RunHelper({"save", locked + "/q.hkd", "5/6", "7/8"}, wrapper, environment);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('\n').toStdString();
    EXPECT_EQ(Read(locked + "/q.hkd"), kNew);
    struct stat after;
    ASSERT_EQ(::stat((locked + "/q.hkd").toLocal8Bit(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";

    // A rewrite in place that fails puts the old content back.
    Write(locked + "/q.hkd", kOld);
    run = RunHelper({"save", locked + "/q.hkd", "5/6", "7/8"}, wrapper,
                    environment + QStringList{"LD_PRELOAD=" + FaultPreload(), "KEPIRO_FAULT_DIR=" + locked,
                                              "KEPIRO_FAULT=write:ENOSPC:1"});
    EXPECT_EQ(Heads(run.messages), QStringList{kCannotSave});
    EXPECT_EQ(Read(locked + "/q.hkd"), kOld);

    // A new record cannot be made there.
    run = RunHelper({"load", locked + "/n.kwz", "2"}, wrapper);
    EXPECT_EQ(Heads(run.messages), (QStringList{kCreate, kCannotCreate}));
    EXPECT_EQ(run.out, "0/0 0/0");
    EXPECT_EQ(Listing(locked), QStringList{"q.hkd"});

    // A read-only record in a writable folder stays as it is.
    run = RunHelper({"save", open + "/q.hkd", "5/6", "7/8"}, wrapper);
    EXPECT_EQ(Heads(run.messages), QStringList{kCannotSave});
    EXPECT_EQ(Read(open + "/q.hkd"), kOld);
    EXPECT_EQ(Listing(open), QStringList{"q.hkd"});

    ::chmod(locked.toLocal8Bit(), 0755);
}

// The editor's pair save in a folder that takes no new file (a writable quiz and record in a
// read-only folder) writes both in place, with no note it could not make.
TEST(RecordFile, APairIsSavedInAFolderThatTakesNoNewFile) {
    QString reason;
    const QStringList wrapper = UnprivilegedWrapper(reason);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    QTemporaryDir dir, data;
    const QString locked = dir.filePath("locked"), quiz = locked + "/q.kwz", record = locked + "/q.hkd";
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    Write(quiz, "old quiz\n");
    Write(record, kOld);
    GiveToNobody(quiz);
    GiveToNobody(record);
    ::chmod(dir.path().toLocal8Bit(), 0755);
    ::chmod(locked.toLocal8Bit(), 0555);
    const HelperRun run = RunHelper({"pair", quiz, record, "new quiz\n", QString::fromLatin1(kNew)}, wrapper,
                                    NobodysDataFolder(data));
    EXPECT_EQ(run.out, "saved") << run.messages.join('\n').toStdString();
    EXPECT_EQ(Read(quiz), "new quiz\n");
    EXPECT_EQ(Read(record), kNew);
    EXPECT_EQ(Listing(locked), (QStringList{"q.hkd", "q.kwz"}));
    ::chmod(locked.toLocal8Bit(), 0755);
}

TEST(RecordFile, FullDiskKeepsTheOldRecord) {
    QTemporaryDir dir;
    const HelperRun run = RunHelper({"fulldisk", dir.path()});
    ASSERT_TRUE(run.finished);
    if (run.exitCode == 77)
        GTEST_SKIP() << run.out.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    const QStringList expected{
        "== no space left, small record",
        kCannotSave,
        "no space left: record as expected, other files 0",
        "== 8 KB free, 25 KB record",
        kCannotSave,
        "8 KB free: record as expected, other files 0",
        "== no space left, new record",
        kCreate,
        kCannotCreate,
        "loaded 0/0 0/0",
        "new record: record missing, other files 0",
        "== space again",
        "space again: record as expected, other files 0",
    };
    EXPECT_EQ(Heads(run.messages), expected) << run.messages.join('\n').toStdString();
}

TEST(RecordFile, PipesDevicesAndFoldersAreNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        std::function<bool(const QString&)> unchanged;
        QStringList listing{"q.hkd"};
    };
    const auto isFifo = [](const QString& path) {
        struct stat status;
        return ::lstat(path.toLocal8Bit(), &status) == 0 && S_ISFIFO(status.st_mode);
    };
    const Case cases[] = {
        {"a pipe", [](const QString& path) { return ::mkfifo(path.toLocal8Bit(), 0666) == 0; }, isFifo},
        {"a link to /dev/zero", [](const QString& path) { return QFile::link("/dev/zero", path); },
         [](const QString& path) {
             struct stat device;
             return QFileInfo(path).symLinkTarget() == "/dev/zero" && ::stat("/dev/zero", &device) == 0 &&
                    S_ISCHR(device.st_mode);
         }},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); },
         [](const QString& path) { return QFileInfo(path).isDir() && QDir(path).isEmpty(); }},
        // Only a missing record is one to make: a loop of links is neither followed nor replaced.
        {"a loop of links",
         [](const QString& path) {
             const QString other = QFileInfo(path).dir().filePath("r.hkd");
             return QFile::link("r.hkd", path) && QFile::link("q.hkd", other);
         },
         [](const QString& path) {
             return QFileInfo(path).isSymLink() && QFile::symLinkTarget(path).endsWith("/r.hkd") &&
                    QFileInfo(QFileInfo(path).dir().filePath("r.hkd")).isSymLink();
         },
         {"q.hkd", "r.hkd"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString record = dir.filePath("q.hkd");
        ASSERT_TRUE(c.make(record)) << c.name;
        HelperRun run = RunHelper({"load", dir.filePath("q.kwz"), "2"});
        ASSERT_TRUE(run.finished) << c.name << ": the drill start hangs";
        EXPECT_EQ(run.out, "0/0 0/0") << c.name;
        // Something is there: it is not a missing record, so nothing is made in its place.
        EXPECT_EQ(Heads(run.messages), QStringList{kCannotRead}) << c.name;
        run = RunHelper({"save", record, "5/6", "7/8"});
        ASSERT_TRUE(run.finished) << c.name << ": the save hangs";
        EXPECT_EQ(Heads(run.messages), QStringList{kCannotSave}) << c.name;
        EXPECT_TRUE(c.unchanged(record)) << c.name;
        EXPECT_EQ(Listing(dir.path()), c.listing) << c.name;
    }
}

// The record as one complete save of the loop writes it: the header and `count` lines "k/k".
bool IsCompleteRecord(const QByteArray& bytes, int count) {
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() != count + 2 || lines.first() != "'hkd" + QByteArray::number(count) + '\r' ||
        !lines.last().isEmpty())
        return false;
    const QByteArray entry = lines[1];
    const QByteArray k = entry.left(entry.indexOf('/'));
    if (k.isEmpty() || entry != k + '/' + k + '\r')
        return false;
    return std::all_of(lines.begin() + 1, lines.end() - 1,
                       [&](const QByteArray& line) { return line == entry; });
}

QString OurTemporaryPattern() {
    return QStringLiteral(".q.hkd.kepiro-save-??????");
}

// What a loop of saves killed at random moments left: how many records were complete each time,
// and how many temporary files of ours were left beside them (nothing else may be).
struct KillTrials {
    int kills = 0, complete = 0, leftovers = 0, strangers = 0;
};

// With `environment`, the saver runs in it, and the record is read as the program reads it, by the
// helper under the same wrapper.
KillTrials KillSavesAtRandomMoments(const QString& record, int count, const QStringList& wrapper,
                                    std::chrono::seconds duration, const QStringList& environment = {}) {
    KillTrials trials;
    const QString folder = QFileInfo(record).path();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < duration) {
        QProcess saver;
        if (!environment.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString& entry : environment)
                env.insert(entry.section('=', 0, 0), entry.section('=', 1));
            saver.setProcessEnvironment(env);
        }
        const QStringList arguments{"saveloop", record, QString::number(count)};
        if (wrapper.isEmpty())
            saver.start(QStringLiteral(RECORD_FILE_HELPER), arguments);
        else
            saver.start(wrapper.first(), wrapper.mid(1) + QStringList{RECORD_FILE_HELPER} + arguments);
        if (!saver.waitForReadyRead(20000)) {
            ADD_FAILURE() << "the helper saves: " << saver.readAllStandardError().constData();
            break;
        }
        // A random moment in the helper's stream of saves, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(3000)));
        saver.kill();
        saver.waitForFinished();
        ++trials.kills;
        const QByteArray bytes =
            environment.isEmpty() ? Read(record)
                                  : RunHelper({"show", record}, wrapper, environment).out.toLatin1() + "\r\n";
        trials.complete += IsCompleteRecord(bytes, count);
        EXPECT_TRUE(IsCompleteRecord(bytes, count))
            << "after kill " << trials.kills << ": " << bytes.left(40).constData();
        const QStringList beside = Listing(folder);
        trials.leftovers = QDir(folder).entryList({OurTemporaryPattern()}, QDir::Files | QDir::Hidden).size();
        trials.strangers = static_cast<int>(beside.size()) - trials.leftovers - 1;
        EXPECT_EQ(trials.strangers, 0) << beside.join(' ').toStdString();
    }
    return trials;
}

QByteArray UniformRecord(int count, int value) {
    QByteArray text = "'hkd" + QByteArray::number(count) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(value) + '/' + QByteArray::number(value) + "\r\n";
    return text;
}

// Moves a file's times back, as if it had been left there long ago.
bool Age(const QString& path, int seconds) {
    const std::time_t then = std::time(nullptr) - seconds;
    const struct timespec times[2] = {{then, 0}, {then, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

TEST(RecordFile, SavesKilledAtAnyMomentLeaveACompleteRecord) {
    constexpr int kCount = 400;
    QTemporaryDir dir;
    const QString record = dir.filePath("q.hkd");
    Write(record, UniformRecord(kCount, 0));
    const KillTrials trials = KillSavesAtRandomMoments(record, kCount, {}, std::chrono::seconds(20));
    std::printf("%d saves killed, %d records complete afterwards, %d temporary files of ours left\n",
                trials.kills, trials.complete, trials.leftovers);
    // A temporary file a kill left behind goes with the first save after it has grown old.
    for (const QString& name :
         QDir(dir.path()).entryList({OurTemporaryPattern()}, QDir::Files | QDir::Hidden))
        ASSERT_TRUE(Age(dir.filePath(name), 120));
    const HelperRun run = RunHelper({"save", record, "1/1"});
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_EQ(Listing(dir.path()), QStringList{"q.hkd"});
}

// Where the folder takes no new file the record is written over in place: a kill then leaves the
// old or the new content as every reader sees it (a torn file is read from the copy the save
// kept), never an empty, partial or mixed record, even for a record of 5,000 questions.
TEST(RecordFile, SavesInPlaceKilledAtAnyMomentLeaveACompleteRecord) {
    QString reason;
    const QStringList wrapper = UnprivilegedWrapper(reason);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    constexpr int kCount = 5000;
    QTemporaryDir dir, data;
    const QString locked = dir.filePath("locked"), record = locked + "/q.hkd";
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    Write(record, UniformRecord(kCount, 0));
    GiveToNobody(record);
    ::chmod(dir.path().toLocal8Bit(), 0755);
    ::chmod(record.toLocal8Bit(), 0666);
    ::chmod(locked.toLocal8Bit(), 0555);
    struct stat before {};
    ASSERT_EQ(::stat(record.toLocal8Bit(), &before), 0);
    const KillTrials trials =
        KillSavesAtRandomMoments(record, kCount, wrapper, std::chrono::seconds(10), NobodysDataFolder(data));
    std::printf("%d saves in place killed, %d records complete afterwards\n", trials.kills, trials.complete);
    struct stat after {};
    ASSERT_EQ(::stat(record.toLocal8Bit(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place throughout";
    ::chmod(locked.toLocal8Bit(), 0755);
}

// Two programs saving the same record take turns: neither save fails, and the record is always
// one writer's complete content.
TEST(RecordFile, TwoProgramsSavingTheSameRecordAtOnceBothSucceed) {
    constexpr int kCount = 400;
    QTemporaryDir dir;
    const QString record = dir.filePath("q.hkd");
    Write(record, UniformRecord(kCount, 0));
    QProcess first, second;
    for (QProcess* saver : {&first, &second})
        saver->start(QStringLiteral(RECORD_FILE_HELPER), {"saveloop", record, QString::number(kCount), "4"});
    for (QProcess* saver : {&first, &second}) {
        ASSERT_TRUE(saver->waitForFinished(60000));
        EXPECT_EQ(saver->exitCode(), 0);
        const QByteArray failures = saver->readAllStandardError();
        EXPECT_TRUE(failures.isEmpty())
            << failures.count('\n') << " saves failed: " << failures.left(200).constData();
        std::printf("%s\n", saver->readAllStandardOutput().trimmed().constData());
    }
    EXPECT_TRUE(IsCompleteRecord(Read(record), kCount));
    EXPECT_EQ(Listing(dir.path()), QStringList{"q.hkd"});
}

// Drills of one quiz in two programs that end in any order, overlapping or not, all count: each
// adds its answers to the record as it is when it ends.
TEST(RecordFile, OverlappingDrillsOfTwoProgramsLoseNoAnswer) {
    constexpr int kDrills = 150;
    QTemporaryDir dir;
    const QString record = dir.filePath("q.hkd");
    Write(record, "'hkd2\r\n0/0\r\n0/0\r\n");
    QProcess first, second;
    for (QProcess* drills : {&first, &second})
        drills->start(QStringLiteral(RECORD_FILE_HELPER),
                      {"drills", dir.filePath("q.kwz"), "2", QString::number(kDrills)});
    for (QProcess* drills : {&first, &second}) {
        ASSERT_TRUE(drills->waitForFinished(60000));
        EXPECT_EQ(drills->readAllStandardError(), QByteArray());
    }
    const QByteArray all = QByteArray::number(2 * kDrills);
    EXPECT_EQ(Read(record), "'hkd2\r\n" + all + '/' + all + "\r\n0/0\r\n");
}

// A save waits its turn however often another program's saves replace the record meanwhile: here a
// rival keeps the record locked for 600 ms by putting a new, already locked file in its place over
// and over (a fresh file every 200 microseconds), so every lock the save gets is on a file that is
// no longer the record. The save goes through once the rival stops.
TEST(RecordFile, ASaveWaitsItsTurnWhileAnotherKeepsReplacingTheRecord) {
    QTemporaryDir dir;
    const std::string record = dir.filePath("q.hkd").toStdString(),
                      next = dir.filePath("rival").toStdString();
    Write(QString::fromStdString(record), kOld);
    int held = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    int replaced = 0;
    std::thread rival([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < end) {
            const int fd = ::open(next.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0)
                break;
            if (::write(fd, kOld.constData(), kOld.size()) != kOld.size() || ::flock(fd, LOCK_EX) != 0 ||
                ::rename(next.c_str(), record.c_str()) != 0) {
                ::close(fd);
                break;
            }
            ::close(held);
            held = fd;
            ++replaced;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::close(held);
    });
    QString reason;
    const bool saved = SafeSave(QByteArray::fromStdString(record), kNew.toStdString(), &reason);
    rival.join();
    // The rival really kept the save from its turn: more often than a save used to look again.
    ASSERT_GT(replaced, 100);
    EXPECT_TRUE(saved) << reason.toStdString();
    EXPECT_EQ(Read(QString::fromStdString(record)), kNew);
}

// The folder is synced after the new record takes its name, so a save reported as done stays
// done after a power cut.
TEST(RecordFile, TheFolderIsSyncedAfterTheRecordTakesItsName) {
    QTemporaryDir dir, traces;
    const QString record = dir.filePath("q.hkd"), trace = traces.filePath("trace");
    const QStringList environment{"LD_PRELOAD=" + FaultPreload(), "KEPIRO_FAULT_DIR=" + dir.path(),
                                  "KEPIRO_FAULT=none:EIO", "KEPIRO_TRACE_FILE=" + trace};
    // A new record is made at the drill start, an existing one replaced at its end.
    HelperRun run = RunHelper({"load", dir.filePath("q.kwz"), "2"}, {}, environment);
    EXPECT_EQ(run.out, "0/0 0/0");
    EXPECT_EQ(Read(trace), "fsync file\nlink\nfsync folder\n");
    QFile::remove(trace);
    run = RunHelper({"save", record, "5/6", "7/8"}, {}, environment);
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_EQ(Read(trace), "fsync file\nlink\nrename\nfsync folder\n");
    EXPECT_EQ(Read(record), kNew);
}

// A record shared in a group's folder keeps its group, mode and extended attributes; another user's
// record in a folder others can write is never the user's to write, even where the user may.
TEST(RecordFile, OwnerGroupModeAndAttributesAreKept) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a record another owner needs root";
    const passwd* nobody = ::getpwnam("nobody");
    const group* users = ::getgrnam("users");
    if (!nobody || !users)
        GTEST_SKIP() << "needs the user nobody and the group users";
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit(), 0777);
    const QString shared = dir.filePath("shared.hkd"), others = dir.filePath("others.hkd");
    Write(shared, kOld);
    Write(others, kOld);
    ASSERT_EQ(::chown(shared.toLocal8Bit(), nobody->pw_uid, users->gr_gid), 0);
    ASSERT_EQ(::chmod(shared.toLocal8Bit(), 0664), 0);
    ASSERT_EQ(::chmod(others.toLocal8Bit(), 0666), 0);
    const bool attributes = ::setxattr(shared.toLocal8Bit(), "user.kepiro-test", "keep", 4, 0) == 0;

    const QStringList member{"setpriv", "--reuid=nobody", "--regid=nogroup", "--groups=users"};
    HelperRun run = RunHelper({"save", shared, "5/6", "7/8"}, member);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('\n').toStdString();
    run = RunHelper({"save", others, "5/6", "7/8"}, member);
    EXPECT_EQ(run.messages, QStringList{kCannotSave + QStringLiteral("（it belongs to another user）")});
    struct stat status {};
    ASSERT_EQ(::stat(shared.toLocal8Bit(), &status), 0);
    EXPECT_EQ(Read(shared), kNew);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, users->gr_gid);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    ASSERT_EQ(::stat(others.toLocal8Bit(), &status), 0);
    EXPECT_EQ(Read(others), kOld);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_gid, 0u);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(shared.toLocal8Bit(), "user.kepiro-test", value, sizeof value), 4);
        EXPECT_STREQ(value, "keep");
    } else {
        std::printf("this file system keeps no user attributes: that part is not checked\n");
    }
    EXPECT_EQ(Listing(dir.path()), (QStringList{"others.hkd", "shared.hkd"}));
}

// Only a missing record is a new one. A record that is there but cannot be opened or read (an I/O
// error, no descriptor left) is neither made anew nor written over: the learner is told why, and
// the drill's end adds its answers to the counts on disk once they can be read, or leaves them.
TEST(RecordFile, ARecordThatCannotBeReadAtTheStartIsNotWrittenOver) {
    const QByteArray record = "'hkd2\r\n7/9\r\n8/9\r\n";
    struct Case {
        const char* fault;
        QStringList messages;
        QByteArray after;
    };
    const Case cases[] = {
        {"open:EIO:1", {kCannotRead}, "'hkd2\r\n7/10\r\n8/9\r\n"},
        {"open:EMFILE:1", {kCannotRead}, "'hkd2\r\n7/10\r\n8/9\r\n"},
        {"read:EIO:1", {kCannotRead}, "'hkd2\r\n7/10\r\n8/9\r\n"},
        {"open:EIO", {kCannotRead, kCannotSave}, record},
        {"read:EIO", {kCannotRead, kCannotSave}, record},
    };
    for (const auto& [fault, messages, after] : cases) {
        QTemporaryDir dir;
        Write(dir.filePath("q.hkd"), record);
        const HelperRun run = RunHelper({"drill", dir.filePath("q.kwz"), "2"}, {},
                                        {"LD_PRELOAD=" + FaultPreload(), "KEPIRO_FAULT_DIR=" + dir.path(),
                                         QStringLiteral("KEPIRO_FAULT=") + fault});
        ASSERT_TRUE(run.finished) << fault;
        EXPECT_EQ(Heads(run.messages), messages) << fault;
        const QString reason =
            QString::fromLatin1(fault).contains("EMFILE") ? "Too many open files" : "Input/output error";
        for (const QString& message : run.messages)
            EXPECT_TRUE(message.contains(reason)) << message.toStdString();
        EXPECT_EQ(Read(dir.filePath("q.hkd")), after) << fault;
        EXPECT_EQ(Listing(dir.path()), QStringList{"q.hkd"}) << fault;
    }
}

// Once the new file has its name the save is made: a folder that cannot be synced afterwards is a
// warning, and neither the record nor the editor's pair save is rolled back.
TEST(RecordFile, AFolderSyncFailingAfterTheRenameIsAWarningNotAFailure) {
    QTemporaryDir dir;
    const QString record = dir.filePath("q.hkd"), quiz = dir.filePath("q.kwz");
    Write(record, kOld);
    Write(quiz, "old quiz\n");
    const QStringList environment{"LD_PRELOAD=" + FaultPreload(), "KEPIRO_FAULT_DIR=" + dir.path(),
                                  "KEPIRO_FAULT=dirsync:EIO"};
    HelperRun run = RunHelper({"save", record, "5/6", "7/8"}, {}, environment);
    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages[0].startsWith("kepiro: warning: ")) << run.messages[0].toStdString();
    EXPECT_EQ(Read(record), kNew);
    run = RunHelper({"pair", quiz, record, "new quiz\n", QString::fromLatin1(kOld)}, {}, environment);
    EXPECT_EQ(run.out, "saved");
    EXPECT_EQ(Read(quiz), "new quiz\n");
    EXPECT_EQ(Read(record), kOld);
    EXPECT_EQ(Listing(dir.path()), (QStringList{"q.hkd", "q.kwz"}));
}

// A record with another name (a hard link) stays one file with both names; a record without an
// ACL in a folder with a default ACL gets no access it did not have, one with an ACL keeps it.
TEST(RecordFile, HardLinksAndAclsAreKept) {
    QTemporaryDir dir;
    const QByteArray record = QFile::encodeName(dir.filePath("q.hkd")),
                     other = QFile::encodeName(dir.filePath("copy.hkd"));
    Write(dir.filePath("q.hkd"), kOld);
    ASSERT_EQ(::link(record.constData(), other.constData()), 0);
    ASSERT_TRUE(SafeSave(record, kNew.toStdString(), nullptr, SaveKind::SideFile));
    EXPECT_EQ(Read(dir.filePath("copy.hkd")), kNew);
    struct stat one {
    }, two{};
    ASSERT_EQ(::stat(record.constData(), &one), 0);
    ASSERT_EQ(::stat(other.constData(), &two), 0);
    EXPECT_EQ(one.st_ino, two.st_ino);
    EXPECT_EQ(one.st_nlink, 2u);
    ASSERT_EQ(::unlink(other.constData()), 0);

    // A default ACL granting the user nobody read and write on every new file of the folder.
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 7, ~0u}, {0x02, 6, 65534}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    QByteArray acl(4, '\0');
    acl[0] = 2;
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    if (::setxattr(QFile::encodeName(dir.path()).constData(), "system.posix_acl_default", acl.constData(),
                   static_cast<std::size_t>(acl.size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs";
    ASSERT_EQ(::chmod(record.constData(), 0600), 0);
    ASSERT_TRUE(SafeSave(record, kOld.toStdString(), nullptr, SaveKind::SideFile));
    ASSERT_EQ(::stat(record.constData(), &one), 0);
    EXPECT_EQ(one.st_mode & 07777, 0600u);
    EXPECT_LT(::getxattr(record.constData(), "system.posix_acl_access", nullptr, 0), 0) << "no ACL was added";
    // A record that has an ACL of its own keeps it.
    acl[4 + 2 * sizeof(Entry) + 2] = 4; // the group's entry reads only
    ASSERT_EQ(::setxattr(record.constData(), "system.posix_acl_access", acl.constData(),
                         static_cast<std::size_t>(acl.size()), 0),
              0);
    ASSERT_TRUE(SafeSave(record, kNew.toStdString(), nullptr, SaveKind::SideFile));
    EXPECT_EQ(::getxattr(record.constData(), "system.posix_acl_access", nullptr, 0), acl.size());
    EXPECT_EQ(Read(dir.filePath("q.hkd")), kNew);
}

// A file the user names may be a link the user made, but a link that another user put in a folder
// others can write is refused, and a file the program derives is never written through a link.
TEST(RecordFile, LinksAreFollowedOnlyWhereNoOtherUserCanHavePutThem) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* name;
        mode_t folderMode;
        bool linkOfAnother;
        SaveKind kind;
        bool followed;
    };
    const Case cases[] = {
        {"the user's link in the user's folder", 0755, false, SaveKind::Output, true},
        {"the user's link in a shared folder", 0777, false, SaveKind::Output, true},
        {"another's link in the user's folder", 0755, true, SaveKind::Output, true},
        {"another's link in a group's folder", 0775, true, SaveKind::Output, false},
        {"another's link in a shared folder", 01777, true, SaveKind::Output, false},
        {"the user's link as a side file", 0755, false, SaveKind::SideFile, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir, elsewhere;
        const QString target = elsewhere.filePath("target"), link = dir.filePath("out.csv");
        Write(target, kOld);
        ASSERT_TRUE(QFile::link(target, link));
        ::chmod(QFile::encodeName(dir.path()).constData(), c.folderMode);
        if (c.linkOfAnother) {
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        QString reason;
        EXPECT_EQ(SafeSave(QFile::encodeName(link), kNew.toStdString(), &reason, c.kind), c.followed)
            << c.name;
        EXPECT_EQ(Read(target), c.followed ? kNew : kOld) << c.name;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.name;
        EXPECT_EQ(reason.isEmpty(), c.followed) << c.name;
    }
}

} // namespace
