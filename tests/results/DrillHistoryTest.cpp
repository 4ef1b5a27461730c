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
    // Flushing before the redirect sends anything already buffered to the real stderr rather than
    // into the capture; dup keeps the original descriptor 2 so it can be put back.
    StderrCapture() {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    // Restoring here gives stderr back even when a test returns early through a failed ASSERT
    // before calling Text.
    ~StderrCapture() { Restore(); }
    // Restore runs first so its fflush pushes pending output into the temporary file before it is
    // rewound and read in 4096-byte chunks; a second call finds the descriptor already restored.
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
    // m_saved below zero marks the redirect as already undone, which lets both Text and the
    // destructor call this.
    void Restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    // Holds the duplicate of the original descriptor 2, or -1 once restored.
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// Builds a drill row from local time text in "yyyy-MM-dd HH:mm:ss"; the title is the path's file
// name, so "/quizzes/other.kwz" gives "other.kwz". The answers stay empty.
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
    // Stays an invalid QVariant when the file cannot be opened, the statement fails or it yields
    // no row.
    QVariant value;
    {
        // A connection named on its own stays apart from any connection DrillHistory holds; the
        // inner scope destroys db and query before removeDatabase, which Qt needs to drop the
        // connection cleanly.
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
    // Resetting here keeps a failure reported by an earlier test from silencing the line this test
    // expects.
    void SetUp() override { DrillHistory::ResetFailureReport(); }
    // The data folder does not exist yet, so tests can see whether a call created it.
    QString Database() const { return dir.filePath(QStringLiteral("data/KEPIRO/history.sqlite")); }
    QTemporaryDir dir;
};

// The expectation is built from XDG_DATA_HOME as the test process sees it.
TEST_F(History, LivesUnderTheUsersDataFolder) {
    EXPECT_EQ(DrillHistory::DefaultPath(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/KEPIRO/history.sqlite"));
}

// Quiz a gets two drills in the same second (rows 0 and 3) and one drill with zero positions,
// which must still be stored and read.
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
    // An unknown quiz reads as an empty list, not a failure.
    EXPECT_TRUE(DrillHistory::ForQuiz(QStringLiteral("/quizzes/none.kwz"), Database()).empty());

    // The file stays in WAL mode, holds schema version 2 in a single row, keeps the finish time as
    // local text and stores the kind as the word "review".
    EXPECT_EQ(Pragma(Database(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT max(version) FROM schema_version")).toInt(), 2);
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT count(*) FROM schema_version")).toInt(), 1);
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT finished_local FROM drills WHERE seconds = 321"))
                  .toString(),
              QStringLiteral("2024-03-01 21:15:30"));
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT mode FROM drills WHERE seconds = 7")).toString(),
              QStringLiteral("review"));
}

TEST_F(History, ReadingWithoutADatabaseCreatesNothing) {
    bool ok = false;
    // Reading a database that does not exist succeeds with nothing and must not create the data
    // folder on the way.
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
        // More than 200 bytes ensures there are pages beyond the header to overwrite.
        ASSERT_GT(damaged.size(), 200);
        for (qsizetype i = 100; i < damaged.size(); ++i)
            damaged[i] = '\x7f';
    }
    const QByteArray garbage("this is not a database, only some bytes a crash left behind\n");
    // The first input is plain text 200 times over, which is not a database at all; the second is
    // the damaged real one.
    for (const QByteArray& bytes : {garbage.repeated(200), damaged}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("history.sqlite"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Each input starts with a fresh report so it can show its own single line.
        DrillHistory::ResetFailureReport();

        StderrCapture err;
        EXPECT_TRUE(
            DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 3, 2, 66, 9), path));
        EXPECT_TRUE(DrillHistory::Append(
            Row("/q.kwz", "2024-01-02 10:00:00", DrillKind::Random, 3, 3, 100, 8), path));
        const QByteArray text = err.Text();
        // The first append moves the damaged file aside, reports once and writes a new database;
        // the second append writes into that new file and prints nothing.
        EXPECT_EQ(text.count('\n'), 1) << text.constData();

        // Exactly one set-aside copy named history.sqlite.damaged-* is expected, the message must
        // name it, and its bytes must equal what was there.
        const QStringList aside =
            QDir(folder.path()).entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << QDir(folder.path()).entryList().join(u' ').toStdString();
        EXPECT_TRUE(text.contains(aside[0].toUtf8())) << text.constData();
        QFile kept(folder.filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // Both appends of this loop went into the new database.
        EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), path).size(), 2u);
    }
}

TEST_F(History, UnwritablePlaceFailsOnceOnStandardErrorAndKeepsNothing) {
    // An ordinary file that the first path tries to use as a folder.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A directory that occupies the database's own name.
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
        // Three failed appends after one reset give a single line with the prefix checked below.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(DrillHistory::Append(
                Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 1, 1, 100, 1), c.path));
        const QByteArray text = err.Text();
        EXPECT_EQ(text.count('\n'), 1) << text.constData();
        EXPECT_TRUE(text.startsWith("kepiro: drill history: ")) << text.constData();
        bool ok = true;
        DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), c.path, &ok);
    }
    // The failing calls left the directory that stood in the database's place as it was.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder/history.sqlite"))).isDir());
}

// Two programs writing at once: each waits for the other's lock instead of losing its drill.
TEST_F(History, TwoWritersAtOnceKeepAllTheirRows) {
    constexpr int kRows = 40;
    const QString path = Database();
    // This first append creates the file and its tables before the threads start, so they contend
    // only over inserting rows.
    ASSERT_TRUE(
        DrillHistory::Append(Row("/warm.kwz", "2024-01-01 00:00:00", DrillKind::Random, 1, 1, 100, 1), path));
    StderrCapture err;
    int written[2] = {0, 0};
    // Each thread adds Append's bool result to its own counter and uses its own quiz path,
    // "/w0.kwz" or "/w1.kwz", so both counts can be checked.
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
    // Waiting on the other thread's lock writes nothing to stderr.
    EXPECT_EQ(err.Text(), QByteArray());
}

// What the folder holds beside the database, once every connection has closed.
QStringList Leftovers(const QString& database) {
    // An empty result means no -wal, -shm or -journal file remains beside the database.
    QStringList left;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(database + QLatin1String(suffix)))
            left << QFileInfo(database).fileName() + QLatin1String(suffix);
    return left;
}

TEST_F(History, ReadingAndWritingLeaveNoJournalFilesBehind) {
    ASSERT_TRUE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                     Database()));
    // The checks run after Append and after ForQuiz, so neither call leaves a sidecar file behind.
    EXPECT_EQ(Leftovers(Database()), QStringList());
    bool ok = false;
    EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database(), &ok).size(), 1u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Leftovers(Database()), QStringList());
}

// A later program's database: a higher version and tables of its own.
TEST_F(History, DatabaseOfANewerVersionIsLeftUntouched) {
    // The database is built here by hand with version 3 and a sessions table of its own.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Database()).absolutePath()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(Database());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* statement :
             {"CREATE TABLE schema_version (version INTEGER NOT NULL)",
              "INSERT INTO schema_version VALUES (3)",
              "CREATE TABLE sessions (id INTEGER PRIMARY KEY, quiz TEXT, started INTEGER)",
              "INSERT INTO sessions (quiz, started) VALUES ('/q.kwz', 1700000000)"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        db.close();
    }
    // The connection is removed only after the scope has destroyed db and query.
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    QFile file(Database());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept so the end of the test can check the file was never written.
    const QByteArray before = file.readAll();
    file.close();

    StderrCapture err;
    // Both appends and the read fail, and together they report once, naming version 3.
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
    EXPECT_TRUE(text.contains("version 3")) << text.constData();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is byte for byte the same, and the folder gains no set-aside copy and no journal
    // files.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(Database()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("history.sqlite")});
}

// Another program holds the database locked: writing and reading wait a little, then give up with
// the reason on standard error.
TEST_F(History, LockedDatabaseGivesUpWithinASecondAndSaysWhy) {
    // This append creates the drills table that the holder below updates.
    ASSERT_TRUE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                     Database()));
    struct Case {
        const char* name;
        const char* lockingMode; // "EXCLUSIVE" keeps readers out as well
        bool write;
    };
    // In WAL mode a NORMAL lock still lets readers in, so reading is tried only under the
    // EXCLUSIVE mode.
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
            // BEGIN EXCLUSIVE and the no-op UPDATE make the holder take the write lock and keep it
            // until the ROLLBACK.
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
            // The name promises a second; 2000 ms leaves room for a slow machine while still
            // catching an unbounded wait.
            EXPECT_LT(clock.elapsed(), 2000);
            const QByteArray text = err.Text();
            EXPECT_EQ(text.count('\n'), 1) << text.constData();
            // The line must carry SQLite's lock reason, not Qt's "Parameter count mismatch" text.
            EXPECT_TRUE(text.contains("locked")) << text.constData();
            EXPECT_FALSE(text.contains("Parameter count mismatch")) << text.constData();

            hold.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    // Only the first drill exists, since every attempt under the lock added nothing, and no
    // journal files remain.
    EXPECT_EQ(DrillHistory::ForQuiz(QStringLiteral("/q.kwz"), Database()).size(), 1u);
    EXPECT_EQ(Leftovers(Database()), QStringList());
}

// Returns a copy of the row with its answers replaced.
DrillHistoryRow WithAnswers(DrillHistoryRow row, std::vector<DrillAnswer> answers) {
    row.answers = std::move(answers);
    return row;
}

// Short names keep the answer lists below readable: each answer is {question number, digest,
// result}.
constexpr AnswerResult R = AnswerResult::Right, W = AnswerResult::Wrong, U = AnswerResult::Unknown;

// Every answer is kept with its drill; the recent results follow the question's digest, whatever
// number it had when it was answered.
TEST_F(History, KeepsEveryAnswerAndTheLastFiveResultsOfEachQuestion) {
    const QString quiz = QStringLiteral("/quizzes/漢字.kwz"), other = QStringLiteral("/quizzes/other.kwz");
    // With the other quiz's drill appended second, drill ids run across quizzes, so this quiz's
    // drills are ids 1 and 3 onward.
    ASSERT_TRUE(
        DrillHistory::Append(WithAnswers(Row(quiz, "2024-03-01 10:00:00", DrillKind::Random, 3, 1, 33, 30),
                                         {{1, 111, R}, {2, 222, W}, {3, 333, U}}),
                             Database()));
    ASSERT_TRUE(DrillHistory::Append(
        WithAnswers(Row(other, "2024-03-01 11:00:00", DrillKind::Random, 1, 0, 0, 5), {{1, 111, W}}),
        Database()));
    // The quiz was edited: the question of digest 222 moved to number 5; it comes twice in a review.
    ASSERT_TRUE(
        DrillHistory::Append(WithAnswers(Row(quiz, "2024-03-02 09:30:00", DrillKind::Review, 4, 2, 50, 20),
                                         {{5, 222, R}, {3, 333, W}, {5, 222, U}, {3, 333, W}}),
                             Database()));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(DrillHistory::Append(
            WithAnswers(Row(quiz, "2024-03-03 08:00:00", DrillKind::Random, 1, 1, 100, 3),
                        {{5, 222, i % 2 ? W : R}}),
            Database()));

    bool ok = false;
    const std::vector<AnswerHistoryRow> answers = DrillHistory::AnswersForQuiz(quiz, Database(), &ok);
    EXPECT_TRUE(ok);
    // This quiz has 3 + 4 + 4 = 11 answers over 1 + 1 + 4 = 6 drills; only the first seven answers
    // are checked one by one.
    ASSERT_EQ(answers.size(), 11u);
    const std::vector<DrillHistoryRow> drills = DrillHistory::ForQuiz(quiz, Database());
    ASSERT_EQ(drills.size(), 6u);
    struct Expected {
        const char* when;
        qint64 drill;
        int question;
        AnswerResult result;
    };
    const Expected expected[] = {{"2024-03-01 10:00:00", 1, 1, R}, {"2024-03-01 10:00:00", 1, 2, W},
                                 {"2024-03-01 10:00:00", 1, 3, U}, {"2024-03-02 09:30:00", 3, 5, R},
                                 {"2024-03-02 09:30:00", 3, 3, W}, {"2024-03-02 09:30:00", 3, 5, U},
                                 {"2024-03-02 09:30:00", 3, 3, W}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].answeredLocal, QString::fromLatin1(expected[i].when));
        EXPECT_EQ(answers[i].drill, expected[i].drill);
        EXPECT_EQ(answers[i].question, expected[i].question);
        EXPECT_EQ(answers[i].result, expected[i].result);
    }

    const auto recent = DrillHistory::RecentForQuiz(quiz, Database(), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent.at(111).results, QStringLiteral("R")) << "the other quiz's answer stays with it";
    // Digest 222 was answered W, R, U and then R, W, R, W by the loop; the last five, oldest
    // first, are "URWRW".
    EXPECT_EQ(recent.at(222).results, QStringLiteral("URWRW")) << "the last five, oldest first";
    EXPECT_EQ(recent.at(222).lastLocal, QStringLiteral("2024-03-03 08:00:00"));
    // Digest 333 has U, then W twice from the review, and its latest answer is at the review's
    // time.
    EXPECT_EQ(recent.at(333).results, QStringLiteral("UWW"));
    EXPECT_EQ(recent.at(333).lastLocal, QStringLiteral("2024-03-02 09:30:00"));
    EXPECT_EQ(DrillHistory::RecentForQuiz(other, Database()).at(111).results, QStringLiteral("W"));
}

// A database written by the program before answers were kept takes the new tables and keeps
// every drill it held.
TEST_F(History, UpgradesAnEarlierDatabaseKeepingItsDrills) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Database()).absolutePath()));
    // The copy is given owner write permission because QFile::copy keeps the source's permissions.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/data/history-v1.sqlite"), Database()));
    QFile::setPermissions(Database(), QFile::ReadOwner | QFile::WriteOwner);
    const QString quiz = QStringLiteral("/home/learner/kanji.kwz");
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT max(version) FROM schema_version")).toInt(), 1);

    // Reading does not upgrade: the earlier database has drills and no answers yet.
    bool ok = false;
    // All three reads succeed on a version 1 file, and answers and recent results are empty
    // because it has no answer tables.
    EXPECT_EQ(DrillHistory::ForQuiz(quiz, Database(), &ok).size(), 3u);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(DrillHistory::AnswersForQuiz(quiz, Database(), &ok).empty());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(DrillHistory::RecentForQuiz(quiz, Database(), &ok).empty());
    EXPECT_TRUE(ok);

    StderrCapture err;
    ASSERT_TRUE(
        DrillHistory::Append(WithAnswers(Row(quiz, "2024-06-01 10:00:00", DrillKind::Practice, 2, 1, 50, 12),
                                         {{4, 44, R}, {7, 77, W}}),
                             Database()));
    // The upgrade during Append writes nothing to stderr.
    EXPECT_EQ(err.Text(), QByteArray());
    // The version row is updated in place rather than added, so there is still one row and it
    // reads 2.
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT max(version) FROM schema_version")).toInt(), 2);
    EXPECT_EQ(Pragma(Database(), QStringLiteral("SELECT count(*) FROM schema_version")).toInt(), 1);
    const std::vector<DrillHistoryRow> drills = DrillHistory::ForQuiz(quiz, Database(), &ok);
    ASSERT_EQ(drills.size(), 4u);
    // The fixture's three drills keep their kinds and scores; the fourth is the drill just
    // appended.
    const DrillKind kinds[] = {DrillKind::Random, DrillKind::Sequential, DrillKind::Review,
                               DrillKind::Practice};
    const int scores[] = {70, 66, 62, 50};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drills[i].kind, kinds[i]) << i;
        EXPECT_EQ(drills[i].score, scores[i]) << i;
    }
    EXPECT_EQ(drills[0].finished, QDateTime::fromSecsSinceEpoch(1714557600));
    const std::vector<AnswerHistoryRow> answers = DrillHistory::AnswersForQuiz(quiz, Database(), &ok);
    ASSERT_EQ(answers.size(), 2u);
    // The new drill takes id 4, after the fixture's three.
    EXPECT_EQ(answers[0].drill, 4);
    EXPECT_EQ(answers[1].question, 7);
    EXPECT_EQ(DrillHistory::RecentForQuiz(quiz, Database()).at(77).results, QStringLiteral("W"));
}

// The chart's points: per drill while they fit, else daily, else weekly means; a drill added to
// the series in memory gives what reading it again gives.
TEST_F(History, ScoresGroupByDayOrWeekBeyondTheMarksAChartShows) {
    const QString quiz = QStringLiteral("/q.kwz");
    const char* const times[] = {"2024-05-06 09:00:00", "2024-05-06 21:00:00", "2024-05-07 10:00:00",
                                 "2024-05-12 23:00:00", "2024-05-13 07:00:00"}; // Mon, Mon, Tue, Sun, Mon
    // The drills are on Mon, Mon, Tue, Sun and Mon; with 5 points the series is per drill, with 4
    // it is daily, where Monday 05-06 averages (40 + 60) / 2 = 50, and with 3 it is weekly, where
    // 40, 60, 90 and 20 average 52.5 and the next Monday's week holds only 100.
    const int scores[] = {40, 60, 90, 20, 100};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(DrillHistory::Append(
            Row(quiz, times[i], DrillKind::Random, 10, scores[i] / 10, scores[i], 10 + i), Database()));
    // A drill with zero positions is counted neither in drills nor in seconds, so seconds total 10
    // + 11 + 12 + 13 + 14 = 60 and leave out its 99.
    ASSERT_TRUE(
        DrillHistory::Append(Row(quiz, "2024-05-13 08:00:00", DrillKind::Random, 0, 0, 0, 99), Database()));
    struct Case {
        int maxPoints;
        ScoreSeries::Grouping grouping;
        std::vector<double> means;
        std::vector<const char*> days; // of the points
        // Adding the sixth drill on 05-13 needs 6 marks per drill, but it joins Monday 05-13 in
        // the daily grouping (4 points) and the second week in the weekly one (2 points).
        int maxPointsAfterOneMore;     // that keeps the grouping
    };
    const Case cases[] = {
        {5,
         ScoreSeries::PerDrill,
         {40, 60, 90, 20, 100},
         {"2024-05-06", "2024-05-06", "2024-05-07", "2024-05-12", "2024-05-13"},
         6},
        {4,
         ScoreSeries::Daily,
         {50, 90, 20, 100},
         {"2024-05-06", "2024-05-07", "2024-05-12", "2024-05-13"},
         4},
        {3, ScoreSeries::Weekly, {52.5, 100}, {"2024-05-09", "2024-05-16"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxPoints);
        bool ok = false;
        const ScoreSeries series = DrillHistory::ScoresForQuiz(quiz, c.maxPoints, Database(), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(series.grouping, c.grouping);
        EXPECT_EQ(series.drills, 5) << "the drill without a position is left out";
        EXPECT_EQ(series.seconds, 10 + 11 + 12 + 13 + 14);
        ASSERT_EQ(series.points.size(), c.means.size());
        for (std::size_t i = 0; i < c.means.size(); ++i) {
            EXPECT_DOUBLE_EQ(series.points[i].sum / series.points[i].count, c.means[i]) << i;
            // Weekly points fall on the Thursday of their week: Monday 05-06 + 3 days is 05-09 and
            // 05-13 + 3 is 05-16.
            EXPECT_EQ(series.points[i].when.toLocalTime().date().toString(Qt::ISODate),
                      QLatin1String(c.days[i]))
                << i;
        }

        // Adding the next drill in memory, or reading again, comes to the same.
        ScoreSeries added = series;
        const DrillHistoryRow next = Row(quiz, "2024-05-13 20:00:00", DrillKind::Review, 2, 1, 50, 7);
        if (c.grouping == ScoreSeries::PerDrill) {
            // A sixth drill does not fit five per-drill marks, so AddToSeries returns false here.
            EXPECT_FALSE(DrillHistory::AddToSeries(added, next, c.maxPoints))
                << "a sixth drill in five marks";
        }
        ASSERT_TRUE(DrillHistory::AddToSeries(added, next, c.maxPointsAfterOneMore));
        ASSERT_TRUE(DrillHistory::Append(next, Database()));
        const ScoreSeries reread = DrillHistory::ScoresForQuiz(quiz, c.maxPointsAfterOneMore, Database());
        ASSERT_EQ(reread.grouping, added.grouping);
        ASSERT_EQ(added.points.size(), reread.points.size());
        for (std::size_t i = 0; i < added.points.size(); ++i) {
            EXPECT_EQ(added.points[i].when, reread.points[i].when) << i;
            EXPECT_EQ(added.points[i].sum, reread.points[i].sum) << i;
            EXPECT_EQ(added.points[i].count, reread.points[i].count) << i;
            EXPECT_EQ(added.points[i].kind, reread.points[i].kind) << i;
        }
        EXPECT_EQ(added.drills, reread.drills);
        EXPECT_EQ(added.seconds, reread.seconds);
        // The file is removed and the same six drills written again so the next case starts from
        // the same data; earlier tests show no sidecar files to remove.
        ASSERT_TRUE(QFile::remove(Database()));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(DrillHistory::Append(
                Row(quiz, times[i], DrillKind::Random, 10, scores[i] / 10, scores[i], 10 + i), Database()));
        ASSERT_TRUE(DrillHistory::Append(Row(quiz, "2024-05-13 08:00:00", DrillKind::Random, 0, 0, 0, 99),
                                         Database()));
    }
}

// SQLite needs to create its journal files beside the database, to write it and to read it.
TEST_F(History, ReadOnlyFolderGivesSQLitesReason) {
    // Root ignores folder permissions, so the test would not see a failure.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    ASSERT_TRUE(DrillHistory::Append(Row("/q.kwz", "2024-01-01 10:00:00", DrillKind::Random, 2, 1, 50, 9),
                                     Database()));
    const QString folder = QFileInfo(Database()).absolutePath();
    // The folder loses write permission while the database file itself stays writable, so SQLite
    // cannot create the files it needs beside it.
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
    // Write permission is given back before the checks so QTemporaryDir can remove the folder even
    // if an expectation fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The reset before each call gives one line per call, and both lines carry SQLite's "readonly
    // database" reason.
    EXPECT_EQ(lines.count('\n'), 2) << lines.constData();
    EXPECT_EQ(lines.count("readonly database"), 2) << lines.constData();
    EXPECT_FALSE(lines.contains("Parameter count mismatch")) << lines.constData();
}

} // namespace
