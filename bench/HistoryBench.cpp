// The drill history at scale: a quiz of 10,000 questions with 100,000 drills and 1,000,000 answers
// in the history, against the same quiz with an empty history. Prints, as times and as ratios to
// the empty history: opening the progress window (drawn once), a drill's end with the window open
// (what runs before the results dialog, and the window's update afterwards), writing a drill's
// answers, and how many marks the score chart draws.

#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/CProgressDlg.h"
#include "results/DrillHistory.h"
#include "results/DrillResult.h"

#include <QApplication>
#include <QChart>
#include <QFile>
#include <QScatterSeries>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The quiz size, and also the range from which FillHistory draws its random question numbers.
constexpr int kQuestions = 10000;
// With kAnswersPerDrill this gives 100,000 × 10 = 1,000,000 answer rows, and 100,000 × 900 s =
// 90,000,000 s of drill dates.
constexpr int kDrills = 100000;
constexpr int kAnswersPerDrill = 10;
constexpr int kDrillPositions = 50;
constexpr int kRuns = 7;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Calls run kRuns times, sorts the results and returns the middle one; with 7 runs that is
// times[3], the fourth smallest.
template <class F> double Median(F&& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The loaded quiz: 10,000 questions, a record beside it, a random drill of 50 positions just
// answered (every third wrong).
void PrepareQuiz(CKEPIRODoc& doc, const QTemporaryDir& folder) {
    const QString quiz = folder.filePath(QStringLiteral("large.kwz"));
    doc.SetPathName(quiz);
    doc.m_bLoaded = 1;
    doc.m_bFinished = 0;
    doc.m_nCount = kQuestions;
    doc.m_pQuestions.assign(kQuestions, QuizQuestion{});
    // One line per question follows the count line, made of two numbers from the index: question
    // 12 gives "5/12" (12 % 7, then 10 + 12 % 5).
    QByteArray record = "'hkd" + QByteArray::number(kQuestions) + "\r\n";
    for (int i = 0; i < kQuestions; ++i) {
        QuizQuestion& q = doc.m_pQuestions[static_cast<std::size_t>(i)];
        q.m_strText = ToCp932(QStringLiteral("問題文の一行目です。%1\n二行目\n").arg(i));
        for (int k = 0; k < 5; ++k)
            q.m_strChoice[k] = ToCp932(QStringLiteral("選択肢%1").arg(k));
        q.m_nAnswers = 1;
        record += QByteArray::number(i % 7) + "/" + QByteArray::number(10 + i % 5) + "\r\n";
    }
    const QString recordFile = folder.filePath(QStringLiteral("large.hkd"));
    QFile file(recordFile);
    file.open(QIODevice::WriteOnly);
    file.write(record);
    file.close();
    doc.m_strRecordFile = QFile::encodeName(recordFile).toStdString();
    doc.m_pStats.assign(kQuestions, AnswerStat{});
    doc.m_nMode = 0;
    doc.m_nDrillCount = kDrillPositions;
    // Called after m_nDrillCount is set; the loop below writes positions 0 to 49 of m_pOrder and
    // m_pCorrect.
    doc.AllocateDrillArrays();
    for (int j = 0; j < kDrillPositions; ++j) {
        // 197 × 49 = 9653 stays under 10,000, so the 50 positions name 50 different questions
        // without wrapping.
        doc.m_pOrder[j] = (j * 197) % kQuestions;
        // Positions 0, 3, …, 48 are wrong: 17 wrong and 33 right.
        doc.m_pCorrect[j] = j % 3 != 0;
    }
}

// Fills the history with 100,000 drills of the quiz and 1,000,000 answers, one every quarter of
// an hour over almost three years, in one transaction straight into the tables the program made.
void FillHistory(const CKEPIRODoc& doc) {
    DrillHistoryRow first;
    // Dated 90,000,000 s back, so filled drill i lands 900 × i s later and the last one, i =
    // 99,999, lands 15 minutes before now.
    first.finished = QDateTime::currentDateTime().addSecs(-900LL * kDrills);
    first.quizPath = doc.GetPathName();
    first.positions = 1;
    // Going through Append creates the database and its tables, which the raw inserts below then
    // write into; the filled drills take ids from 2 upward.
    DrillHistory::Append(first);
    // Computed once per question, so the million answer rows bind a stored digest instead of
    // hashing again.
    std::vector<qint64> digests;
    for (const QuizQuestion& q : doc.m_pQuestions)
        digests.push_back(QuestionDigest(q));
    {
        // A separately named connection; it is removed only after this block ends, once db and
        // every query on it are destroyed, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(DrillHistory::DefaultPath());
        db.open();
        QSqlQuery q(db);
        // BEGIN and the COMMIT below make the 1,100,000-odd inserts one transaction instead of one
        // commit per statement.
        q.exec(QStringLiteral("BEGIN"));
        QSqlQuery drill(db), answer(db), recent(db);
        drill.prepare(QStringLiteral(
            "INSERT INTO drills (id, finished_utc, finished_local, quiz_path, title, mode, "
            "positions, correct, score, seconds) VALUES (?, ?, ?, ?, 'large.kwz', ?, 10, ?, ?, 60)"));
        answer.prepare(QStringLiteral("INSERT INTO answers (drill_id, quiz_path, question, digest, result, "
                                      "answered_local) VALUES (?, ?, ?, ?, ?, ?)"));
        // A fixed seed, so every run of the program fills the same history.
        std::mt19937 random(7);
        // Maps a question index to its latest results string and answer time, for the
        // recent_answers rows written after the loop.
        std::unordered_map<int, std::pair<QString, QString>> last;
        const char* const modes[] = {"random", "random", "review", "sequential"};
        for (int i = 0; i < kDrills; ++i) {
            const QDateTime when = first.finished.addSecs(900LL * i);
            const QString local = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            int correct = 0;
            for (int k = 0; k < kAnswersPerDrill; ++k) {
                // Drawn with replacement, so a question can come up twice in one drill.
                const int question = static_cast<int>(random() % kQuestions);
                const int result = static_cast<int>(random() % 3);
                // Only result 0 counts as right; with 10 answers, score = correct × 10 runs from 0
                // to 100.
                correct += result == 0;
                answer.bindValue(0, i + 2);
                answer.bindValue(1, doc.GetPathName());
                answer.bindValue(2, question + 1);
                answer.bindValue(3, digests[static_cast<std::size_t>(question)]);
                answer.bindValue(4, QLatin1String(result == 0 ? "right" : result == 1 ? "wrong" : "unknown"));
                answer.bindValue(5, local);
                answer.exec();
                // operator[] makes an empty pair the first time a question is answered.
                auto& [results, at] = last[question];
                // Appends one letter and keeps the last five: "RWWUR" followed by a wrong answer
                // becomes "WWURW".
                results = (results + QLatin1Char("RWU"[result])).right(5);
                at = local;
            }
            drill.bindValue(0, i + 2);
            drill.bindValue(1, when.toSecsSinceEpoch());
            drill.bindValue(2, local);
            drill.bindValue(3, doc.GetPathName());
            drill.bindValue(4, QLatin1String(modes[i % 4]));
            drill.bindValue(5, correct);
            drill.bindValue(6, correct * 10);
            drill.exec();
        }
        recent.prepare(QStringLiteral("INSERT INTO recent_answers (quiz_path, digest, results, last_local) "
                                      "VALUES (?, ?, ?, ?)"));
        for (const auto& [question, value] : last) {
            recent.bindValue(0, doc.GetPathName());
            recent.bindValue(1, digests[static_cast<std::size_t>(question)]);
            recent.bindValue(2, value.first);
            recent.bindValue(3, value.second);
            recent.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        // Copies the write-ahead log into the database file and empties it, so the large
        // measurement starts without a big log behind it.
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

struct Figures {
    double open = 0;         // ShowProgress and one drawing of the window
    double drillEnd = 0;     // AddToDrillHistory: before the results dialog
    double update = 0;       // the window's update from the event loop afterwards
    double writeDrill = 0;   // Append of a drill without answers
    double writeAnswers = 0; // what 50 answers add to it
    int marks = 0;
};

// Runs the same sequence on whatever history is on disk; main calls it once on the empty history
// and once on the filled one.
Figures Measure(CKEPIRODoc& doc) {
    Figures f;
    f.open = Median([&] {
        // Deletes any window OpenWindow returns, so each timed ShowProgress builds a new window
        // instead of reusing one.
        if (CProgressDlg* window = CProgressDlg::OpenWindow())
            delete window;
        const auto start = Clock::now();
        CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
        // grab renders the window into a pixmap, so the figure includes one full drawing and not
        // just construction.
        window->grab();
        return Ms(Clock::now() - start);
    });
    // The window from the last timed run stays open, so the drill-end and update figures run with
    // the window showing.
    CProgressDlg* window = CProgressDlg::OpenWindow();
    for (QAbstractSeries* series : window->m_pScoreChart->series())
        if (auto* marks = qobject_cast<QScatterSeries*>(series))
            f.marks += static_cast<int>(marks->count());

    f.drillEnd = Median([&] {
        // Each run ends a drill that started 60 s earlier, and each call appends one more drill to
        // the history.
        doc.m_tStart = std::time(nullptr) - 60;
        const auto start = Clock::now();
        AddToDrillHistory(doc, std::time(nullptr), 66);
        return Ms(Clock::now() - start);
    });
    // Drains what the timed drill ends queued, so the first update sample does not pay for them.
    QApplication::processEvents();
    f.update = Median([&] {
        // The append is outside the timing; only the event processing it triggers in the open
        // window is measured.
        AddToDrillHistory(doc, std::time(nullptr), 66);
        const auto start = Clock::now();
        QApplication::processEvents();
        return Ms(Clock::now() - start);
    });
    delete window;

    // Drills with and without their 50 answers, taken in turns so that both see the same disk.
    DrillHistoryRow row;
    row.quizPath = doc.GetPathName();
    row.positions = kDrillPositions;
    // Built once outside the loop, so the timing covers only Append.
    const std::vector<DrillAnswer> answers = DrillAnswers(doc, {});
    std::vector<double> with, without;
    // 21 pairs, each writing without answers first and then with them.
    for (int i = 0; i < 3 * kRuns; ++i) {
        for (bool withAnswers : {false, true}) {
            row.finished = QDateTime::currentDateTime();
            row.answers = withAnswers ? answers : std::vector<DrillAnswer>{};
            const auto start = Clock::now();
            DrillHistory::Append(row);
            (withAnswers ? with : without).push_back(Ms(Clock::now() - start));
        }
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    f.writeDrill = without[without.size() / 2];
    // A difference of medians: for example 3.0 ms with answers and 1.2 ms without gives 1.8 ms for
    // the answers.
    f.writeAnswers = with[with.size() / 2] - f.writeDrill;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // Set before the application is constructed, so data written under the data home goes into the
    // temporary folder.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CKEPIRODoc doc;
    PrepareQuiz(doc, home);

    const Figures empty = Measure(doc);
    // Drops the history that the empty measurement wrote, so FillHistory starts on a fresh
    // database and its ids from 2 do not collide with earlier rows.
    QFile::remove(DrillHistory::DefaultPath());
    const auto fillStart = Clock::now();
    FillHistory(doc);
    std::printf("history of %d drills and %d answers for %d questions made in %.1f s\n", kDrills,
                kDrills * kAnswersPerDrill, kQuestions, Ms(Clock::now() - fillStart) / 1000);
    const Figures large = Measure(doc);

    std::printf("%-46s %10s %10s %8s  %s\n", "median of 7 runs", "empty", "large", "ratio", "goal");
    auto line = [](const char* what, double a, double b, const char* goal) {
        // The ratio prints 0 when the empty figure is 0 instead of dividing by zero.
        std::printf("%-46s %8.2f ms %8.2f ms %7.1fx  %s\n", what, a, b, a > 0 ? b / a : 0.0, goal);
    };
    line("progress window opens (drawn once)", empty.open, large.open, "< 500 ms");
    line("drill end before the results dialog", empty.drillEnd, large.drillEnd, "< 50 ms");
    line("window update after the dialog shows", empty.update, large.update, "");
    line("writing a drill's row alone", empty.writeDrill, large.writeDrill, "");
    // The sum of the two parts gives back the median with answers.
    line("writing a drill's row with its 50 answers", empty.writeDrill + empty.writeAnswers,
         large.writeDrill + large.writeAnswers, "");
    std::printf("%-46s %8.2f ms %8.2f ms           %s\n", "what the 50 answers add", empty.writeAnswers,
                large.writeAnswers, "< 5 ms");
    std::printf("%-46s %10d %10d           %s\n", "marks on the score chart", empty.marks, large.marks,
                "a few thousand at most");
    return 0;
}
