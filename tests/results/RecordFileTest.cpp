// The answer record file under conditions a test cannot make inside its own process: another user,
// a full disk, failing system calls, pipes and devices at the record's place, and saves killed at
// any moment. Each case runs the record code in record_file_helper and waits for it with a bound.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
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
        EXPECT_EQ(run.messages, c.messages) << c.fault;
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
    ::chmod(dir.path().toLocal8Bit(), 0755);
    ::chmod((locked + "/q.hkd").toLocal8Bit(), 0666);
    ::chmod(locked.toLocal8Bit(), 0555);
    ::chmod((open + "/q.hkd").toLocal8Bit(), 0444);
    ::chmod(open.toLocal8Bit(), 0777);
    struct stat before;
    ASSERT_EQ(::stat((locked + "/q.hkd").toLocal8Bit(), &before), 0);

    // A folder that takes no new file: the writable record is rewritten in place.
    HelperRun run = RunHelper({"save", locked + "/q.hkd", "5/6", "7/8"}, wrapper);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('\n').toStdString();
    EXPECT_EQ(Read(locked + "/q.hkd"), kNew);
    struct stat after;
    ASSERT_EQ(::stat((locked + "/q.hkd").toLocal8Bit(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";

    // A rewrite in place that fails puts the old content back.
    Write(locked + "/q.hkd", kOld);
    run = RunHelper(
        {"save", locked + "/q.hkd", "5/6", "7/8"}, wrapper,
        {"LD_PRELOAD=" + FaultPreload(), "KEPIRO_FAULT_DIR=" + locked, "KEPIRO_FAULT=write:ENOSPC:1"});
    EXPECT_EQ(run.messages, QStringList{kCannotSave});
    EXPECT_EQ(Read(locked + "/q.hkd"), kOld);

    // A new record cannot be made there.
    run = RunHelper({"load", locked + "/n.kwz", "2"}, wrapper);
    EXPECT_EQ(run.messages, (QStringList{kCreate, kCannotCreate}));
    EXPECT_EQ(run.out, "0/0 0/0");
    EXPECT_EQ(Listing(locked), QStringList{"q.hkd"});

    // A read-only record in a writable folder stays as it is.
    run = RunHelper({"save", open + "/q.hkd", "5/6", "7/8"}, wrapper);
    EXPECT_EQ(run.messages, QStringList{kCannotSave});
    EXPECT_EQ(Read(open + "/q.hkd"), kOld);
    EXPECT_EQ(Listing(open), QStringList{"q.hkd"});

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
    EXPECT_EQ(run.messages, expected) << run.messages.join('\n').toStdString();
}

TEST(RecordFile, PipesDevicesAndFoldersAreNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        std::function<bool(const QString&)> unchanged;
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
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString record = dir.filePath("q.hkd");
        ASSERT_TRUE(c.make(record)) << c.name;
        HelperRun run = RunHelper({"load", dir.filePath("q.kwz"), "2"});
        ASSERT_TRUE(run.finished) << c.name << ": the drill start hangs";
        EXPECT_EQ(run.out, "0/0 0/0") << c.name;
        EXPECT_EQ(run.messages, (QStringList{kCreate, kCannotCreate})) << c.name;
        run = RunHelper({"save", record, "5/6", "7/8"});
        ASSERT_TRUE(run.finished) << c.name << ": the save hangs";
        EXPECT_EQ(run.messages, QStringList{kCannotSave}) << c.name;
        EXPECT_TRUE(c.unchanged(record)) << c.name;
        EXPECT_EQ(Listing(dir.path()), QStringList{"q.hkd"}) << c.name;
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

int Leftovers(const QString& folder) {
    return QDir(folder).entryList({"q.hkd.??????"}, QDir::Files | QDir::Hidden).size();
}

TEST(RecordFile, SavesKilledAtAnyMomentLeaveACompleteRecord) {
    constexpr int kCount = 400;
    QTemporaryDir dir;
    const QString record = dir.filePath("q.hkd");
    QByteArray initial = "'hkd" + QByteArray::number(kCount) + "\r\n";
    for (int i = 0; i < kCount; ++i)
        initial += "0/0\r\n";
    Write(record, initial);

    int kills = 0, complete = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        QProcess saver;
        saver.start(QStringLiteral(RECORD_FILE_HELPER), {"saveloop", record, QString::number(kCount)});
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << "the helper saves";
        // A random moment in the helper's stream of saves, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(3000)));
        saver.kill();
        saver.waitForFinished();
        ++kills;
        const QByteArray bytes = Read(record);
        complete += IsCompleteRecord(bytes, kCount);
        EXPECT_TRUE(IsCompleteRecord(bytes, kCount))
            << "after kill " << kills << ": " << bytes.left(40).constData();
        EXPECT_LE(Leftovers(dir.path()), 1) << "the leftovers of earlier kills went with the next save";
    }
    std::printf("%d saves killed, %d records complete afterwards\n", kills, complete);
    const HelperRun run = RunHelper({"save", record, "1/1"});
    EXPECT_TRUE(run.messages.isEmpty());
    EXPECT_EQ(Listing(dir.path()), QStringList{"q.hkd"});
}

} // namespace
