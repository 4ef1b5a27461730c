#include "results/QuizRecordPair.h"

#include "results/AnswerRecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// The quiz and its record saved as a pair: whatever fails or is killed, a reader finds the two
// agreeing.

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(QuizRecordPair, RecordThatCannotBeWrittenPutsTheOldQuizBack) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz");
    WriteFile(quiz, "old quiz");
    struct Case {
        const char* name;
        QString record;
        PairSaveOutcome outcome;
    };
    // A folder where the record belongs fails at the record's commit; a folder that is not there
    // fails before anything is written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("q.hkd"));
    const Case cases[] = {
        {"a folder in the record's place", dir.filePath("q.hkd"), PairSaveOutcome::RecordNotSaved},
        {"no folder for the record", dir.filePath("gone/q.hkd"), PairSaveOutcome::QuizNotSaved}};
    for (const Case& c : cases) {
        QString reason;
        const PairSaveOutcome outcome = SaveQuizPair(
            {QFile::encodeName(quiz), "new quiz", QFile::encodeName(c.record), "'hkd1\r\n0/0\r\n", {}},
            &reason);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_EQ(ReadFile(quiz), "old quiz") << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"q.kwz"}) << c.name;
    }
}

// A saver killed at random moments: afterwards the record as any reader reads it belongs to the
// quiz on disk, also when the kill fell between the two commits.
TEST(QuizRecordPair, SavesKilledAtAnyMomentLeaveAPairThatAgrees) {
    QTemporaryDir dir;
    const QString quiz = dir.filePath("q.kwz"), record = dir.filePath("q.hkd");
    WriteFile(quiz, "quiz 0\n");
    WriteFile(record, "'hkd1\r\n0/0\r\n");
    int kills = 0, finishedFromNote = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
        QProcess saver;
        saver.start(QStringLiteral(PAIR_SAVE_HELPER), {"saveloop", quiz, record});
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << saver.readAllStandardError().constData();
        // A random moment in the helper's stream of saves, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(5000)));
        saver.kill();
        saver.waitForFinished();
        ++kills;
        finishedFromNote += QFile::exists(dir.filePath(".q.hkd.kepiro-pair"));
        std::vector<AnswerStat> stats;
        ASSERT_EQ(ReadAnswerRecord(record.toStdString(), quiz, 1, stats, RecordAccess::MayWrite).outcome,
                  RecordReading::Read);
        const QByteArray bytes = ReadFile(quiz);
        const QByteArray head = bytes.left(bytes.indexOf('\n'));
        ASSERT_EQ(head, "quiz " + QByteArray::number(stats[0].m_nCorrect)) << "after kill " << kills;
        EXPECT_FALSE(QFile::exists(dir.filePath(".q.hkd.kepiro-pair")));
    }
    std::printf("%d saves killed, %d of them left a note that the next reader settled\n", kills,
                finishedFromNote);
}
