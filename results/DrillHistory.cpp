#include "results/DrillHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// The schema this program writes. A later program that changes the tables raises it and migrates
// what an earlier one wrote. Version 1 kept the drills; version 2 adds their answers.
constexpr int kSchemaVersion = 2;

// A busy database (another kepiro writing) is waited for this long before the write gives up: the
// results dialog that writes the row, already on the screen, waits for it.
constexpr int kBusyTimeoutMs = 1000;

std::atomic<bool> s_bFailureReported{false};

void ReportOnce(const QString& text) {
    if (!s_bFailureReported.exchange(true))
        std::fprintf(stderr, "kepiro: drill history: %s\n", text.toUtf8().constData());
}

// SQLite's result codes for a file that is damaged or not a database at all.
bool IsCorrupt(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

const char* const kKindNames[] = {"random", "sequential", "review", "practice"};
const char* const kResultNames[] = {"right", "wrong", "unknown"};
// The letters the recent answers keep, in the order of AnswerResult.
const char kResultLetters[] = {'R', 'W', 'U'};

AnswerResult ResultFromName(const QString& name) {
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kResultNames[i]))
            return static_cast<AnswerResult>(i);
    return AnswerResult::Wrong;
}

DrillKind KindFromName(const QString& name) {
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kKindNames[i]))
            return static_cast<DrillKind>(i);
    return DrillKind::Random;
}

// SQLite's result codes for a database that cannot be written, or whose journal files cannot be
// created, in its folder.
bool IsReadOnlyPlace(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 8 || code == 14;
}

// Whether Qt's SQLite driver is there. Qt builds its list of SQL drivers at the first use and two
// threads must not build it at once (the warm-up runs on a thread of its own): every use of Qt SQL
// here comes after this, and a second thread waits for the first.
bool SqliteDriverAvailable() {
    static const bool available = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
    return available;
}

// One open connection to the database, closed and removed when it goes.
class Connection {
public:
    Connection(const QString& path, bool readOnly) {
        static std::atomic<int> serial{0};
        m_name = QStringLiteral("kepiro-history-%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        m_bOpen = db.open();
        if (!m_bOpen)
            m_error = db.lastError();
    }
    ~Connection() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }

    // Runs one statement; on failure keeps its error and returns false.
    bool Exec(const QString& statement) {
        QSqlQuery query(Database());
        if (query.exec(statement))
            return true;
        m_error = query.lastError();
        return false;
    }

    // Prepares `query`; on failure keeps the reason SQLite gave (a busy or unreadable database)
    // and returns false, so that the statement is never run without its parameters.
    bool Prepare(QSqlQuery& query, const QString& statement) {
        if (query.prepare(statement))
            return true;
        m_error = query.lastError();
        return false;
    }

    // The schema version the database holds: 0 when it has none yet (a new database), -1 when it
    // cannot be read (m_error says why).
    int SchemaVersion() {
        QSqlQuery query(Database());
        if (!query.exec(QStringLiteral(
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'")) ||
            !query.next()) {
            m_error = query.lastError();
            return -1;
        }
        if (query.value(0).toInt() == 0)
            return 0;
        if (!query.exec(QStringLiteral("SELECT max(version) FROM schema_version")) || !query.next()) {
            m_error = query.lastError();
            return -1;
        }
        return query.value(0).toInt();
    }

    bool m_bOpen = false;
    QSqlError m_error;

private:
    QString m_name;
};

// What a database of a later program is refused with: its tables are not ours to change or read.
QString NewerText(const QString& path, int version) {
    return QStringLiteral("%1 is of a newer KEPIRO (history version %2; this one knows version %3 and older)")
        .arg(path)
        .arg(version)
        .arg(kSchemaVersion);
}

enum class WriteResult { Written, Corrupt, Newer, Failed };

WriteResult WriteRow(const QString& path, const DrillHistoryRow& row, QString* pError) {
    Connection connection(path, false);
    auto fail = [&](const QSqlError& error) {
        *pError = error.text();
        return IsCorrupt(error) ? WriteResult::Corrupt : WriteResult::Failed;
    };
    if (!connection.m_bOpen)
        return fail(connection.m_error);
    // A later program's database is left as it is, before anything here changes its journal mode
    // or its tables.
    const int versionFound = connection.SchemaVersion();
    if (versionFound < 0)
        return fail(connection.m_error);
    if (versionFound > kSchemaVersion) {
        *pError = NewerText(path, versionFound);
        return WriteResult::Newer;
    }
    // WAL lets readers (the progress window, kepiro --history) read while another program writes.
    if (!connection.Exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return fail(connection.m_error);
    // In WAL mode a commit without a sync cannot damage the database; the results dialog that
    // writes the row opens without waiting for the disk.
    if (!connection.Exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return fail(connection.m_error);
    // IMMEDIATE takes the write lock before anything is read, so a second writer waits for the
    // busy timeout instead of failing on a stale snapshot.
    if (!connection.Exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(connection.m_error);
    bool ok = connection.Exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
    if (ok) {
        // Read again under the write lock: a later program may have changed the database since.
        QSqlQuery version(connection.Database());
        ok = version.exec(QStringLiteral("SELECT max(version) FROM schema_version")) && version.next();
        if (!ok) {
            connection.m_error = version.lastError();
        } else if (version.value(0).isNull()) {
            ok = connection.Exec(
                QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(kSchemaVersion));
        } else if (version.value(0).toInt() > kSchemaVersion) {
            connection.Exec(QStringLiteral("ROLLBACK"));
            *pError = NewerText(path, version.value(0).toInt());
            return WriteResult::Newer;
        } else if (version.value(0).toInt() < kSchemaVersion) {
            // An earlier program's database: its rows stay, the tables it lacks are added below.
            ok =
                connection.Exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(kSchemaVersion));
        }
    }
    ok = ok && connection.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS drills ("
                                              "id INTEGER PRIMARY KEY,"
                                              "finished_utc INTEGER NOT NULL,"
                                              "finished_local TEXT NOT NULL,"
                                              "quiz_path TEXT NOT NULL,"
                                              "title TEXT NOT NULL,"
                                              "mode TEXT NOT NULL,"
                                              "positions INTEGER NOT NULL,"
                                              "correct INTEGER NOT NULL,"
                                              "score INTEGER NOT NULL,"
                                              "seconds INTEGER NOT NULL)"));
    ok = ok && connection.Exec(QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS drills_by_quiz ON drills (quiz_path, finished_utc)"));
    // Every answer of every drill; the question is recognised by the digest of its text and
    // choices, its number is where it stood in the quiz then.
    ok = ok && connection.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS answers ("
                                              "id INTEGER PRIMARY KEY,"
                                              "drill_id INTEGER NOT NULL REFERENCES drills (id),"
                                              "quiz_path TEXT NOT NULL,"
                                              "question INTEGER NOT NULL,"
                                              "digest INTEGER NOT NULL,"
                                              "result TEXT NOT NULL,"
                                              "answered_local TEXT NOT NULL)"));
    ok = ok &&
         connection.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS answers_by_quiz ON answers (quiz_path)"));
    // The last five results of each question and the time of the last, kept as the answers are
    // written, so that the progress window reads one row per question instead of every answer.
    ok = ok && connection.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS recent_answers ("
                                              "quiz_path TEXT NOT NULL,"
                                              "digest INTEGER NOT NULL,"
                                              "results TEXT NOT NULL,"
                                              "last_local TEXT NOT NULL,"
                                              "PRIMARY KEY (quiz_path, digest)) WITHOUT ROWID"));
    QSqlQuery insert(connection.Database());
    ok = ok && connection.Prepare(
                   insert,
                   QStringLiteral("INSERT INTO drills (finished_utc, finished_local, quiz_path, title, mode, "
                                  "positions, correct, score, seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (ok) {
        insert.addBindValue(row.finished.toSecsSinceEpoch());
        insert.addBindValue(row.finished.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // A null string would bind as NULL: an untitled quiz has an empty path, not none.
        insert.addBindValue(row.quizPath.isNull() ? QStringLiteral("") : row.quizPath);
        insert.addBindValue(row.title.isNull() ? QStringLiteral("") : row.title);
        insert.addBindValue(QString::fromLatin1(DrillKindName(row.kind)));
        insert.addBindValue(row.positions);
        insert.addBindValue(row.correct);
        insert.addBindValue(row.score);
        insert.addBindValue(row.seconds);
        ok = insert.exec();
        if (!ok)
            connection.m_error = insert.lastError();
    }
    if (ok && !row.answers.empty()) {
        const QVariant drill = insert.lastInsertId();
        const QString local = row.finished.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString quiz = row.quizPath.isNull() ? QStringLiteral("") : row.quizPath;
        QSqlQuery answer(connection.Database()), recent(connection.Database());
        ok = connection.Prepare(answer,
                                QStringLiteral("INSERT INTO answers (drill_id, quiz_path, question, digest, "
                                               "result, answered_local) VALUES (?, ?, ?, ?, ?, ?)")) &&
             connection.Prepare(
                 recent, QStringLiteral("INSERT INTO recent_answers (quiz_path, digest, results, last_local) "
                                        "VALUES (?, ?, ?, ?) ON CONFLICT (quiz_path, digest) DO UPDATE SET "
                                        "results = substr(results || excluded.results, -5), "
                                        "last_local = excluded.last_local"));
        for (std::size_t i = 0; ok && i < row.answers.size(); ++i) {
            const DrillAnswer& a = row.answers[i];
            const int result = static_cast<int>(a.result);
            answer.bindValue(0, drill);
            answer.bindValue(1, quiz);
            answer.bindValue(2, a.question);
            answer.bindValue(3, a.digest);
            answer.bindValue(4, QString::fromLatin1(kResultNames[result]));
            answer.bindValue(5, local);
            recent.bindValue(0, quiz);
            recent.bindValue(1, a.digest);
            recent.bindValue(2, QString(QLatin1Char(kResultLetters[result])));
            recent.bindValue(3, local);
            ok = answer.exec();
            if (!ok)
                connection.m_error = answer.lastError();
            ok = ok && recent.exec();
            if (!ok && !connection.m_error.isValid())
                connection.m_error = recent.lastError();
        }
    }
    if (ok && connection.Exec(QStringLiteral("COMMIT")))
        return WriteResult::Written;
    const QSqlError error = connection.m_error;
    connection.Exec(QStringLiteral("ROLLBACK"));
    return fail(error);
}

// Moves a damaged database and its journal files aside under a name that is not taken yet.
bool KeepAside(const QString& path, QString* pKeptAs) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString suffix = QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(path + suffix); ++n)
        suffix = QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(path, path + suffix))
        return false;
    // The journal of the damaged file must not be applied to the fresh one.
    for (const char* journal : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(journal)))
            QFile::rename(path + QLatin1String(journal), path + suffix + QLatin1String(journal));
    *pKeptAs = path + suffix;
    return true;
}

// One read of the database: opens it (for writing too where it can, see below), checks its
// version, and reports a failure once. A database that does not exist reads as empty.
class Reader {
public:
    Reader(const QString& path, bool* ok) : m_path(path), m_pOk(ok) {
        if (ok)
            *ok = true;
        if (!QFileInfo(path).isFile())
            return;
        if (!SqliteDriverAvailable()) {
            Fail(QSqlError(QStringLiteral("Qt's SQLite driver is not installed")));
            return;
        }
        // The reader opens the database for writing too, though it writes nothing: the last
        // connection to close then folds the write-ahead log back and removes it with its index
        // file, which a read-only connection leaves behind. Where the file or its folder cannot be
        // written, it reads read-only.
        for (bool readOnly : {false, true}) {
            m_pConnection = std::make_unique<Connection>(path, readOnly);
            if (m_pConnection->m_bOpen && (m_nVersion = m_pConnection->SchemaVersion()) >= 0)
                break;
            if (readOnly || !IsReadOnlyPlace(m_pConnection->m_error)) {
                Fail(m_pConnection->m_error);
                m_pConnection.reset();
                return;
            }
        }
        if (m_nVersion > kSchemaVersion) {
            ReportOnce(QStringLiteral("cannot read %1").arg(NewerText(path, m_nVersion)));
            if (ok)
                *ok = false;
            m_pConnection.reset();
        } else if (m_nVersion == 0) {
            m_pConnection.reset();
        }
    }

    // Runs a query with its parameters; false after reporting its failure.
    bool Run(QSqlQuery& query, const QString& statement, const QVariantList& values) {
        if (!m_pConnection->Prepare(query, statement)) {
            Fail(m_pConnection->m_error);
            return false;
        }
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
        Fail(query.lastError());
        return false;
    }

    // After the last row: false after reporting a failure that ended the rows early.
    bool Finished(const QSqlQuery& query) {
        if (!query.lastError().isValid())
            return true;
        Fail(query.lastError());
        return false;
    }

    std::unique_ptr<Connection> m_pConnection;
    int m_nVersion = -1;

private:
    void Fail(const QSqlError& error) {
        ReportOnce(QStringLiteral("cannot read %1 (%2)").arg(m_path, error.text()));
        if (m_pOk)
            *m_pOk = false;
    }

    QString m_path;
    bool* m_pOk;
};

// The time a point of daily or weekly means stands at: noon of the day, or of the Thursday of the
// week (Monday to Sunday) that holds the day.
QDateTime BucketTime(const QDate& day, ScoreSeries::Grouping grouping) {
    const QDate at = grouping == ScoreSeries::Weekly ? day.addDays(4 - day.dayOfWeek()) : day;
    return QDateTime(at, QTime(12, 0));
}

} // namespace

const char* DrillKindName(DrillKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

const char* AnswerResultName(AnswerResult result) {
    return kResultNames[static_cast<int>(result)];
}

namespace DrillHistory {

QString DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KEPIRO/history.sqlite");
}

bool Append(const DrillHistoryRow& row, const QString& databasePath) {
    if (!SqliteDriverAvailable()) {
        ReportOnce(QStringLiteral("Qt's SQLite driver is not installed; the drill is not kept"));
        return false;
    }
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        ReportOnce(QStringLiteral("cannot create %1; the drill is not kept").arg(folder));
        return false;
    }
    QString error;
    WriteResult result = WriteRow(databasePath, row, &error);
    if (result == WriteResult::Corrupt) {
        QString keptAs;
        if (!KeepAside(databasePath, &keptAs)) {
            ReportOnce(QStringLiteral("%1 is damaged (%2) and cannot be moved aside; the drill is not kept")
                           .arg(databasePath, error));
            return false;
        }
        ReportOnce(QStringLiteral("%1 was damaged (%2); kept as %3, a new history begins")
                       .arg(databasePath, error, keptAs));
        result = WriteRow(databasePath, row, &error);
    }
    if (result == WriteResult::Newer) {
        ReportOnce(QStringLiteral("%1; the drill is not kept").arg(error));
        return false;
    }
    if (result != WriteResult::Written) {
        ReportOnce(QStringLiteral("cannot write %1 (%2); the drill is not kept").arg(databasePath, error));
        return false;
    }
    return true;
}

std::vector<DrillHistoryRow> ForQuiz(const QString& quizPath, const QString& databasePath, bool* ok) {
    std::vector<DrillHistoryRow> rows;
    Reader reader(databasePath, ok);
    if (!reader.m_pConnection)
        return rows;
    QSqlQuery query(reader.m_pConnection->Database());
    if (!reader.Run(
            query,
            QStringLiteral("SELECT finished_utc, quiz_path, title, mode, positions, correct, score, seconds "
                           "FROM drills WHERE quiz_path = ? ORDER BY finished_utc, id"),
            {quizPath}))
        return rows;
    while (query.next()) {
        DrillHistoryRow row;
        row.finished = QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong());
        row.quizPath = query.value(1).toString();
        row.title = query.value(2).toString();
        row.kind = KindFromName(query.value(3).toString());
        row.positions = query.value(4).toInt();
        row.correct = query.value(5).toInt();
        row.score = query.value(6).toInt();
        row.seconds = query.value(7).toLongLong();
        rows.push_back(row);
    }
    if (!reader.Finished(query))
        rows.clear();
    return rows;
}

std::vector<AnswerHistoryRow> AnswersForQuiz(const QString& quizPath, const QString& databasePath, bool* ok) {
    std::vector<AnswerHistoryRow> rows;
    Reader reader(databasePath, ok);
    if (!reader.m_pConnection || reader.m_nVersion < 2)
        return rows;
    QSqlQuery query(reader.m_pConnection->Database());
    query.setForwardOnly(true);
    if (!reader.Run(query,
                    QStringLiteral("SELECT answered_local, drill_id, question, result, digest FROM answers "
                                   "WHERE quiz_path = ? ORDER BY id"),
                    {quizPath}))
        return rows;
    while (query.next())
        rows.push_back({query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toInt(),
                        ResultFromName(query.value(3).toString()), query.value(4).toLongLong()});
    if (!reader.Finished(query))
        rows.clear();
    return rows;
}

std::unordered_map<qint64, RecentAnswers> RecentForQuiz(const QString& quizPath, const QString& databasePath,
                                                        bool* ok) {
    std::unordered_map<qint64, RecentAnswers> recent;
    Reader reader(databasePath, ok);
    if (!reader.m_pConnection || reader.m_nVersion < 2)
        return recent;
    QSqlQuery query(reader.m_pConnection->Database());
    query.setForwardOnly(true);
    if (!reader.Run(
            query,
            QStringLiteral("SELECT digest, results, last_local FROM recent_answers WHERE quiz_path = ?"),
            {quizPath}))
        return recent;
    while (query.next())
        recent[query.value(0).toLongLong()] = {query.value(1).toString(), query.value(2).toString()};
    if (!reader.Finished(query))
        recent.clear();
    return recent;
}

ScoreSeries ScoresForQuiz(const QString& quizPath, int maxPoints, const QString& databasePath, bool* ok) {
    ScoreSeries series;
    Reader reader(databasePath, ok);
    if (!reader.m_pConnection)
        return series;
    // A drill stopped before its first answer has no score: it is neither counted nor plotted.
    QSqlQuery count(reader.m_pConnection->Database());
    if (!reader.Run(count,
                    QStringLiteral(
                        "SELECT count(*), coalesce(sum(seconds), 0), count(DISTINCT substr(finished_local, "
                        "1, 10)) FROM drills WHERE quiz_path = ? AND positions > 0"),
                    {quizPath}) ||
        !count.next())
        return series;
    series.drills = count.value(0).toInt();
    series.seconds = count.value(1).toLongLong();
    const int days = count.value(2).toInt();
    QSqlQuery query(reader.m_pConnection->Database());
    query.setForwardOnly(true);
    if (series.drills <= maxPoints) {
        if (!reader.Run(query,
                        QStringLiteral("SELECT finished_utc, mode, score FROM drills WHERE quiz_path = ? AND "
                                       "positions > 0 ORDER BY finished_utc, id"),
                        {quizPath}))
            return {};
        while (query.next())
            series.points.push_back({QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong()),
                                     KindFromName(query.value(1).toString()), query.value(2).toDouble(), 1});
    } else {
        series.grouping = days <= maxPoints ? ScoreSeries::Daily : ScoreSeries::Weekly;
        const QString bucket = series.grouping == ScoreSeries::Daily
                                   ? QStringLiteral("substr(finished_local, 1, 10)")
                                   : QStringLiteral("date(finished_local, 'weekday 0', '-6 days')");
        if (!reader.Run(
                query,
                QStringLiteral("SELECT %1 AS bucket, sum(score), count(*) FROM drills WHERE quiz_path = ? "
                               "AND positions > 0 GROUP BY bucket ORDER BY bucket")
                    .arg(bucket),
                {quizPath}))
            return {};
        while (query.next())
            series.points.push_back(
                {BucketTime(QDate::fromString(query.value(0).toString(), Qt::ISODate), series.grouping),
                 DrillKind::Random, query.value(1).toDouble(), query.value(2).toInt()});
    }
    if (!reader.Finished(query))
        return {};
    return series;
}

bool AddToSeries(ScoreSeries& series, const DrillHistoryRow& row, int maxPoints) {
    if (row.positions <= 0)
        return true;
    if (series.grouping == ScoreSeries::PerDrill) {
        if (static_cast<int>(series.points.size()) >= maxPoints)
            return false;
        series.points.push_back({row.finished, row.kind, static_cast<double>(row.score), 1});
    } else {
        const QDateTime when = BucketTime(row.finished.toLocalTime().date(), series.grouping);
        if (series.points.empty() || series.points.back().when != when) {
            if (static_cast<int>(series.points.size()) >= maxPoints)
                return false;
            series.points.push_back({when, DrillKind::Random, 0, 0});
        }
        series.points.back().sum += row.score;
        ++series.points.back().count;
    }
    ++series.drills;
    series.seconds += row.seconds;
    return true;
}

void WarmUp() {
    if (!SqliteDriverAvailable())
        return;
    // A database in memory: SQLite and the driver's code are loaded, no file is touched.
    Connection connection(QStringLiteral(":memory:"), false);
    if (connection.m_bOpen)
        connection.Exec(QStringLiteral("SELECT 1"));
}

void ResetFailureReport() {
    s_bFailureReported = false;
}

} // namespace DrillHistory
