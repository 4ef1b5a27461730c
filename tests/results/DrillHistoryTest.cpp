#include "results/DrillHistory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Collects what is written to standard error while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    ~StderrCapture() { Restore(); }
    QByteArray Text() {
        Restore();
        std::fseek(m_file, 0, SEEK_SET);
        QByteArray text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            text.append(buffer, static_cast<qsizetype>(n));
        return text;
    }

private:
    void Restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

DrillHistoryRow Row(const QString& quiz, const QString& when, DrillKind kind, int positions, int correct,
                    int score, qint64 seconds) {
    DrillHistoryRow row;
    row.finished = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    row.quizPath = quiz;
    row.title = QFileInfo(quiz).fileName();
    row.kind = kind;
    row.positions = positions;
    row.correct = correct;
    row.score = score;
    row.seconds = seconds;
    return row;
}

// One value read straight from the database file.
QVariant Pragma(const QString& path, const QString& statement) {
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return value;
}

class History : public ::testing::Test {
protected:
    void SetUp() override { DrillHistory::ResetFailureReport(); }
    QString Database() const { return dir.filePath(QStringLiteral("data/KEPIRO/history.sqlite")); }
    QTemporaryDir dir;
};

TEST_F(History, LivesUnderTheUsersDataFolder) {
    EXPECT_EQ(DrillHistory::DefaultPath(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/KEPIRO/history.sqlite"));
}

TEST_F(History, KeepsEveryFieldAndReadsOneQuizOldestFirst) {
    const QString a = QStringLiteral("/quizzes/漢字.kwz"), b = QStringLiteral("/quizzes/other.kwz");
    const std::vector<DrillHistoryRow> written = {
        Row(a, "2024-03-02 09:00:00", DrillKind::Sequential, 120, 119, 99, 600),
        Row(b, "2024-03-01 08:00:00", DrillKind::Random, 10, 5, 50, 60),
        Row(a, "2024-03-01 21:15:30", DrillKind::Random, 50, 29, 57, 321),
        Row(a, "2024-03-02 09:00:00", DrillKind::Review, 1, 1, 100, 7),
        Row(a, "2024-02-28 23:59:59", DrillKind::Random, 0, 0, 0, 2),
    };
    for (const DrillHistoryRow& row : written)
        ASSERT_TRUE(DrillHistory::Append(row, Database()));

    bool ok = false;
    const std::vector<DrillHistoryRow> read = DrillHistory::ForQuiz(a, Database(), &ok);
    EXPECT_TRUE(ok);
    // By time; two drills of the same second in the order they were written.
    const std::vector<int> expected = {4, 2, 0, 3};
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const DrillHistoryRow& w = written[static_cast<std::size_t>(expected[i])];
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].finished, w.finished);
        EXPECT_EQ(read[i].quizPath, w.quizPath);
        EXPECT_EQ(read[i].title, w.title);
        EXPECT_EQ(read[i].kind, w.kind);
        EXPECT_EQ(read[i].positions, w.positions);
        EXPECT_EQ(read[i].correct, w.correct);
        EXPECT_EQ(read[i].score, w.score);
        EXPECT_EQ(read[i].seconds, w.seconds);
    }
    EXPECT_EQ(DrillHistory::ForQuiz(b, Database()).size(), 1u);
    EXPECT_TRUE(DrillHistory::ForQuiz(QStringLiteral("/quizzes/none.kwz"), Database()).empty());

    EXPECT_EQ(Pragma(Database(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT max(version) FROM schema_version")).toInt(), 1);
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT count(*) FROM schema_version")).toInt(), 1);
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT finished_local FROM drills WHERE seconds = 321"))
                  .toString(),
              QStringLiteral("2024-03-01 21:15:30"));
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT mode FROM drills WHERE seconds = 7")).toString(),
              QStringLiteral("review"));
}

TEST_F(History, ReadingWithoutADatabaseCreatesNothing) {
    bool ok = false;
    EXPECT_TRUE(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database(), &ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("data"))));
}

TEST_F(History, DamagedDatabaseIsKeptAsideAndANewOneTakesTheDrill) {
    // A real history whose pages past the file header were overwritten.
    QByteArray damaged;
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        ASSERT_TRUE(
            DrillHistory::Append(Row("/q.kwz", "2023-12-31 10:00:00", DrillKind::Random, 3, 2, 66, 9), path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        damaged = file.readAll();
        ASSERT_GT(damaged.size(), 200);
        for (qsizetype i = 100; i < damaged.size(); ++i)
            damaged[i] = '\x7f';
    }
    const QByteArray garbage("this is not a database, only some bytes a crash left behind\n");
    for (const QByteArray& bytes : {garbage.repeated(200), damaged}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        DrillHistory::ResetFailureReport();

        StderrCapture err;
        EXPECT_TRUE(
            DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 3, 2, 66, 9), path));
        EXPECT_TRUE(DrillHistory::Append(
            Row("/q.kwz", "2024-01-02 10:00:00", DrillKind::Random, 3, 3, 100, 8), path));
        const QByteArray text = err.Text();
        EXPECT_EQ(text.count('\n'), 1) << text.constData();

        const QStringList aside =
            QDir(folder.path()).entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << QDir(folder.path()).entryList().join(u' ').toStdString();
        EXPECT_TRUE(text.contains(aside[0].toUtf8())) << text.constData();
        QFile kept(folder.filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), path).size(), 2u);
    }
}

TEST_F(History, UnwritablePlaceFailsOnceOnStandardErrorAndKeepsNothing) {
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder/history.sqlite"))));
    struct Case {
        const char* name;
        QString path;
    };
    for (const Case& c :
         {Case{"below a plain file", dir.filePath(QStringLiteral("plain/KEPIRO/history.sqlite"))},
          Case{"a folder in its place", dir.filePath(QStringLiteral("folder/history.sqlite"))}}) {
        SCOPED_TRACE(c.name);
        DrillHistory::ResetFailureReport();
        StderrCapture err;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(DrillHistory::Append(
                Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 1, 1, 100, 1), c.path));
        const QByteArray text = err.Text();
        EXPECT_EQ(text.count('\n'), 1) << text.constData();
        EXPECT_TRUE(text.startsWith("kepiro: drill history: ")) << text.constData();
        bool ok = true;
        DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), c.path, &ok);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder/history.sqlite"))).isDir());
}

// Two programs writing at once: each waits for the other's lock instead of losing its drill.
TEST_F(History, TwoWritersAtOnceKeepAllTheirRows) {
    constexpr int kRows = 40;
    const QString path = Database();
    ASSERT_TRUE(
        DrillHistory::Append(Row("/warm.kwz", "2024-01-01 00:00:00", DrillKind::Random, 1, 1, 100, 1), path));
    StderrCapture err;
    int written[2] = {0, 0};
    auto writer = [&](int which) {
        for (int i = 0; i < kRows; ++i)
            written[which] +=
                DrillHistory::Append(Row(QStringLiteral("/w%1.kwz").arg(which), "2024-01-01 10:00:00",
                                         DrillKind::Random, 5, i % 6, i % 6 * 20, i),
                                     path);
    };
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    EXPECT_EQ(written[0], kRows);
    EXPECT_EQ(written[1], kRows);
    EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/w0.kwz"), path).size(), std::size_t(kRows));
    EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/w1.kwz"), path).size(), std::size_t(kRows));
    EXPECT_EQ(err.Text(), QByteArray());
}

// What the folder holds beside the database, once every connection has closed.
QStringList Leftovers(const QString& database) {
    QStringList left;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(database + QLatin1String(suffix)))
            left << QFileInfo(database).fileName() + QLatin1String(suffix);
    return left;
}

TEST_F(History, ReadingAndWritingLeaveNoJournalFilesBehind) {
    ASSERT_TRUE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                     Database()));
    EXPECT_EQ(Leftovers(Database()), QStringList());
    bool ok = false;
    EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database(), &ok).size(), 1u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Leftovers(Database()), QStringList());
}

// A later program's database: a higher version and tables of its own.
TEST_F(History, DatabaseOfANewerVersionIsLeftUntouched) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Database()).absolutePath()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(Database());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* statement :
             {"CREATE TABLE schema_version (version INTEGER NOT NULL)",
              "INSERT INTO schema_version VALUES (2)",
              "CREATE TABLE sessions (id INTEGER PRIMARY KEY, quiz TEXT, started INTEGER)",
              "INSERT INTO sessions (quiz, started) VALUES ('/q.kwz', 1700000000)"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    QFile file(Database());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    StderrCapture err;
    EXPECT_FALSE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                      Database()));
    EXPECT_FALSE(DrillHistory::Append(Row("/q.kwz", "2024-01-02 10:00:00", DrillKind::Random, 2, 2, 100, 9),
                                      Database()));
    bool ok = true;
    EXPECT_TRUE(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database(), &ok).empty());
    EXPECT_FALSE(ok);
    const QByteArray text = err.Text();
    EXPECT_EQ(text.count('\n'), 1) << text.constData();
    EXPECT_TRUE(text.startsWith("kepiro: drill history: ")) << text.constData();
    EXPECT_TRUE(text.contains("version 2")) << text.constData();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(Database()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("history.sqlite")});
}

// Another program holds the database locked: writing and reading wait a little, then give up with
// the reason on standard error.
TEST_F(History, LockedDatabaseGivesUpWithinASecondAndSaysWhy) {
    ASSERT_TRUE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                     Database()));
    struct Case {
        const char* name;
        const char* lockingMode; // "EXCLUSIVE" keeps readers out as well
        bool write;
    };
    for (const Case& c : {Case{"write under a write lock", "NORMAL", true},
                          Case{"write under an exclusive lock", "EXCLUSIVE", true},
                          Case{"read under an exclusive lock", "EXCLUSIVE", false}}) {
        SCOPED_TRACE(c.name);
        DrillHistory::ResetFailureReport();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            db.setDatabaseName(Database());
            ASSERT_TRUE(db.open());
            QSqlQuery hold(db);
            ASSERT_TRUE(
                hold.exec(QStringLiteral("PRAGMA locking_mode=%1").arg(QLatin1String(c.lockingMode))));
            ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            ASSERT_TRUE(hold.exec(QStringLiteral("UPDATE drills SET score = score")));

            StderrCapture err;
            QElapsedTimer clock;
            clock.start();
            bool ok = true;
            if (c.write)
                ok = DrillHistory::Append(
                    Row("/q.kwz", "2024-01-02 10:00:00", DrillKind::Random, 2, 2, 100, 9), Database());
            else
                DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database(), &ok);
            EXPECT_FALSE(ok);
            EXPECT_LT(clock.elapsed(), 2000);
            const QByteArray text = err.Text();
            EXPECT_EQ(text.count('\n'), 1) << text.constData();
            EXPECT_TRUE(text.contains("locked")) << text.constData();
            EXPECT_FALSE(text.contains("Parameter count mismatch")) << text.constData();

            hold.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database()).size(), 1u);
    EXPECT_EQ(Leftovers(Database()), QStringList());
}

// SQLite needs to create its journal files beside the database, to write it and to read it.
TEST_F(History, ReadOnlyFolderGivesSQLitesReason) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    ASSERT_TRUE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                     Database()));
    const QString folder = QFileInfo(Database()).absolutePath();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QByteArray lines;
    for (bool write : {true, false}) {
        DrillHistory::ResetFailureReport();
        StderrCapture err;
        bool ok = true;
        if (write)
            ok = DrillHistory::Append(Row("/q.kwz", "2024-01-02 10:00:00", DrillKind::Random, 2, 2, 100, 9),
                                      Database());
        else
            DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database(), &ok);
        EXPECT_FALSE(ok);
        lines += err.Text();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(lines.count('\n'), 2) << lines.constData();
    EXPECT_EQ(lines.count("readonly database"), 2) << lines.constData();
    EXPECT_FALSE(lines.contains("Parameter count mismatch")) << lines.constData();
}

} // namespace
