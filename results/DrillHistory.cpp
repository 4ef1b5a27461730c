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
// what an earlier one wrote.
constexpr int kSchemaVersion = 1;

// A busy database (another kepiro writing) is waited for this long before the write gives up: the
// results dialog that writes the row waits for it.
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

const char* const kKindNames[] = {"random", "sequential", "review"};

DrillKind KindFromName(const QString& name) {
    for (int i = 0; i < 3; ++i)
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

} // namespace

const char* DrillKindName(DrillKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

namespace DrillHistory {

QString DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KEPIRO/history.sqlite");
}

bool Append(const DrillHistoryRow& row, const QString& databasePath) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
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
    if (ok)
        *ok = true;
    if (!QFileInfo(databasePath).isFile())
        return rows;
    auto failed = [&](const QSqlError& error) {
        ReportOnce(QStringLiteral("cannot read %1 (%2)").arg(databasePath, error.text()));
        if (ok)
            *ok = false;
        rows.clear();
        return rows;
    };
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return failed(QSqlError(QStringLiteral("Qt's SQLite driver is not installed")));
    // The reader opens the database for writing too, though it writes nothing: the last connection
    // to close then folds the write-ahead log back and removes it with its index file, which a
    // read-only connection leaves behind. Where the file or its folder cannot be written, it reads
    // read-only.
    std::unique_ptr<Connection> connection;
    int version = -1;
    for (bool readOnly : {false, true}) {
        connection = std::make_unique<Connection>(databasePath, readOnly);
        if (connection->m_bOpen && (version = connection->SchemaVersion()) >= 0)
            break;
        if (readOnly || !IsReadOnlyPlace(connection->m_error))
            return failed(connection->m_error);
    }
    if (version > kSchemaVersion) {
        ReportOnce(QStringLiteral("cannot read %1").arg(NewerText(databasePath, version)));
        if (ok)
            *ok = false;
        return rows;
    }
    if (version == 0)
        return rows;
    QSqlQuery query(connection->Database());
    if (!connection->Prepare(
            query,
            QStringLiteral("SELECT finished_utc, quiz_path, title, mode, positions, correct, score, seconds "
                           "FROM drills WHERE quiz_path = ? ORDER BY finished_utc, id")))
        return failed(connection->m_error);
    query.addBindValue(quizPath);
    if (!query.exec())
        return failed(query.lastError());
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
    if (query.lastError().isValid())
        return failed(query.lastError());
    return rows;
}

void ResetFailureReport() {
    s_bFailureReported = false;
}

} // namespace DrillHistory
