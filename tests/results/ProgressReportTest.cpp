/*
 * Runs the built kepiro program as a child process with no display and checks what its --stats,
 * --history and --answers modes print, their exit codes, and that reading never changes a file.
 * The Report fixture gives each test a temporary folder that serves as the working directory and,
 * through XDG_DATA_HOME, as the home of the history database at Database(). Quizzes are written in
 * CP932 in the header form, and records and pair notes as raw bytes. History rows are put in with
 * DrillHistory::Append before the program runs, and answer rows carry question digests taken from
 * the quiz as ReadQuizQuestions parses it.
 */
#include "platform/core/Texts.h"
#include "quiz/QuestionDigest.h"
#include "quiz/QuizFile.h"
#include "results/DrillHistory.h"
#include "support/QuizFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// kepiro --stats and --history, run as the real program without a display.

namespace {

// What one run left behind: its exit code and everything it wrote to standard output and standard
// error, compared as raw bytes.
struct Outcome {
    int exitCode;
    QByteArray out, err;
};

class Report : public ::testing::Test {
protected:
    // Starts the program found next to the test binary and waits up to 30 seconds. The display
    // variables are removed so the program cannot reach a window system. XDG_DATA_HOME points at
    // dir/data so the history it reads is the one Database() names. The working directory is dir
    // so relative names such as "quiz.kwz" resolve to files the test wrote.
    Outcome Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QCoreApplication::applicationDirPath() + "/kepiro", arguments);
        // A run that does not finish in time fails this expectation, but the codes and output read
        // so far are still returned, so the later checks report on them too.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // Writes the bytes to a file in dir and returns its full path; the QFile closes on return, so
    // the bytes are on disk before the next Run.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // A file that cannot be opened reads as "(missing)", so a deleted file never compares equal to
    // expected content, not even to empty content.
    QByteArray Read(const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Where the program keeps its history under the XDG_DATA_HOME that Run sets, so rows appended
    // here are the rows the child process reads.
    QString Database() const { return dir.filePath("data/KEPIRO/history.sqlite"); }

    // Three one-answer questions in the header form; the first has two lines and a tab.
    QString WriteQuiz(const QString& name) {
        // A header line with the question count, then for each question a "v1.1:" line whose
        // second field is the number of lines of its text (2 for the first), the text, and the
        // choices 正 and 誤, each followed by an empty line, all with CRLF endings.
        QByteArray bytes = "3\r\n";
        // The report flattens the tab and the second line of the first text: it prints only "一問目
        // です", with the tab turned into a space.
        const char* texts[] = {"一問目\tです\r\n二行目", "二問目", "三問目①"};
        const int lines[] = {2, 1, 1};
        for (int i = 0; i < 3; ++i)
            bytes += "v1.1:" + QByteArray::number(lines[i]) + ":2:0:1\r\n" +
                     QByteArray::fromStdString(ToCp932(QString::fromUtf8(texts[i]))) + "\r\n" +
                     QByteArray::fromStdString(ToCp932(QStringLiteral("正"))) + "\r\n\r\n" +
                     QByteArray::fromStdString(ToCp932(QStringLiteral("誤"))) + "\r\n\r\n";
        return Write(name, bytes);
    }

    // The digests of a quiz file's questions, as the drill knows them.
    static std::vector<qint64> Digests(const QString& quiz) {
        // Parses the file the way the program does, so the digests match those it computes for the
        // same questions; a parse failure names the path.
        std::vector<QuizQuestion> questions;
        EXPECT_TRUE(ReadQuizQuestions(quiz, questions)) << quiz.toStdString();
        return QuestionDigests(questions);
    }

    // Made fresh for each test and removed with it, so no record, note or database carries over
    // between tests.
    QTemporaryDir dir;
};

// Showing counts writes nothing: a pair save cut off before its record was written is finished in
// memory only, and a note that is not the program's own for this quiz, or a record that is a link,
// changes no file (here a link to a file of the user's, as an attacker's link to ~/.bashrc would).
TEST_F(Report, StatsWritesNothingAndTrustsNoNoteOfAnother) {
    const QString quiz = WriteQuiz("quiz.kwz");
    QFile quizFile(quiz);
    ASSERT_TRUE(quizFile.open(QIODevice::ReadOnly));
    // Every note carries the hex SHA-256 of the quiz bytes, so the cases differ only in the quiz
    // name and the body a note carries.
    const QByteArray digest =
        QCryptographicHash::hash(quizFile.readAll(), QCryptographicHash::Sha256).toHex();
    // The record's counts 2/3, 0/0, 1/8 print a first row "1 2 3 66.7", while the note's 9/9
    // counts print "1 9 9 100.0", so the first row shows which of the two the program used.
    const QByteArray record = "'hkd3\r\n2/3\r\n0/0\r\n1/8\r\n", noted = "'hkd3\r\n9/9\r\n9/9\r\n9/9\r\n";
    const auto note = [&](const QByteArray& name, const QByteArray& body) {
        // A note is a "kepiro-pair 1" line, the quiz name, the digest, then the record body it
        // would finish.
        return "kepiro-pair 1\n" + name + "\n" + digest + "\n" + body;
    };
    struct Case {
        const char* name;
        bool link;
        QByteArray note;
        const char* firstRow; // empty: the command fails
    };
    // A note is applied only when it names quiz.kwz by its plain name and carries a body. A note
    // naming another quiz, a path with "..", or an empty body leaves the record's counts in force.
    // A record that is a link fails the command however good its note is.
    const Case cases[] = {
        {"the program's own note", false, note("quiz.kwz", noted), "1\t9\t9\t100.0"},
        {"a note naming another quiz", false, note("other.kwz", noted), "1\t2\t3\t66.7"},
        {"a note naming a quiz elsewhere", false, note("../x/quiz.kwz", noted), "1\t2\t3\t66.7"},
        {"a note with an empty body", false, note("quiz.kwz", ""), "1\t2\t3\t66.7"},
        {"a record that is a link, with a good note", true, note("quiz.kwz", noted), ""},
    };
    for (const Case& c : cases) {
        // The old quiz.hkd goes first, because QFile::link does not replace an existing file.
        QFile::remove(dir.filePath("quiz.hkd"));
        // The victim is written afresh each round, so its content is known whether or not quiz.hkd
        // points at it.
        Write("victim", record);
        if (c.link)
            ASSERT_TRUE(QFile::link(dir.filePath("victim"), dir.filePath("quiz.hkd")));
        else
            Write("quiz.hkd", record);
        // other.kwz exists, so the note naming it names a real quiz file.
        Write("other.kwz", "");
        // The note's name is the record's name with a leading dot and ".kepiro-pair" appended.
        Write(".quiz.hkd.kepiro-pair", c.note);
        const Outcome result = Run({"--stats", "quiz.kwz"});
        if (*c.firstRow) {
            EXPECT_EQ(result.exitCode, 0) << c.name << result.err.constData();
            // value(1) is the first row after the header; it is empty when the output is short, so
            // startsWith fails instead of reading past the list.
            EXPECT_TRUE(result.out.split('\n').value(1).startsWith(c.firstRow))
                << c.name << result.out.constData();
        } else {
            // Exit code 2, with a reason that mentions the symbolic link.
            EXPECT_EQ(result.exitCode, 2) << c.name;
            EXPECT_TRUE(result.err.contains("symbolic link")) << c.name << result.err.constData();
        }
        // Checked in every case: neither the file a link points at nor the note is written, so
        // finishing the pair save in memory leaves both as they were.
        EXPECT_EQ(Read("victim"), record) << c.name;
        EXPECT_EQ(Read(".quiz.hkd.kepiro-pair"), c.note) << c.name;
        // In the link case quiz.hkd reads through to the victim, which is already checked above.
        if (!c.link) {
            EXPECT_EQ(Read("quiz.hkd"), record) << c.name;
        }
    }
}

// The rate is correct over asked times 100 with one decimal: 2/3 gives 66.7 and 1/8 gives 12.5,
// while 0/0 leaves the rate column empty. Each question shows only its first line.
TEST_F(Report, StatsPrintsEveryQuestionInQuizOrderFromTheRecord) {
    WriteQuiz("quiz.kwz");
    const QByteArray record = "'hkd3\r\n2/3\r\n0/0\r\n1/8\r\n";
    Write("quiz.hkd", record);
    const Outcome result = Run({"--stats", "quiz.kwz"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("no\tcorrect\tasked\trate\tquestion\n"
                                                            "1\t2\t3\t66.7\t一問目 です\n"
                                                            "2\t0\t0\t\t二問目\n"
                                                            "3\t1\t8\t12.5\t三問目①\n"));
    // The record the program read is left exactly as written.
    EXPECT_EQ(Read("quiz.hkd"), record);
}

// The record holds its counts by position: a record of another number of questions than the quiz
// was written for another version of it, and its counts are not shown against these questions.
TEST_F(Report, StatsShowNoCountsOfARecordOfAnotherNumberOfQuestions) {
    WriteQuiz("quiz.kwz");
    const QString zeros = QStringLiteral("no\tcorrect\tasked\trate\tquestion\n"
                                         "1\t0\t0\t\t一問目 です\n"
                                         "2\t0\t0\t\t二問目\n"
                                         "3\t0\t0\t\t三問目①\n");
    struct Case {
        const char* name;
        QByteArray record;
        QString out;
        QByteArray err;
    };
    // The number after 'hkd is how many questions the record holds. A record of 2 or 4 against the
    // quiz's 3 gives all zeros and one line on standard error, yet the exit code stays 0 and the
    // record is not rewritten.
    const Case cases[] = {
        {"as many questions", "'hkd3\r\n2/3\r\n0/0\r\n1/8\r\n",
         QStringLiteral("no\tcorrect\tasked\trate\tquestion\n"
                        "1\t2\t3\t66.7\t一問目 です\n"
                        "2\t0\t0\t\t二問目\n"
                        "3\t1\t8\t12.5\t三問目①\n"),
         ""},
        {"fewer questions", "'hkd2\r\n2/3\r\n0/0\r\n", zeros,
         "kepiro: quiz.kwz: the record holds 2 questions, the quiz 3: its counts are not shown\n"},
        {"more questions", "'hkd4\r\n2/3\r\n0/0\r\n1/8\r\n4/4\r\n", zeros,
         "kepiro: quiz.kwz: the record holds 4 questions, the quiz 3: its counts are not shown\n"},
    };
    for (const Case& c : cases) {
        Write("quiz.hkd", c.record);
        const Outcome result = Run({"--stats", "quiz.kwz"});
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_EQ(QString::fromUtf8(result.out), c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(Read("quiz.hkd"), c.record) << c.name;
    }
}

TEST_F(Report, StatsWithoutARecordCountsZeroAndCreatesNone) {
    // An upper-case extension and an absolute path, to check that both are taken as a quiz.
    WriteQuiz("Quiz.KWZ");
    const Outcome result = Run({"--stats", dir.filePath("Quiz.KWZ")});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("no\tcorrect\tasked\trate\tquestion\n"
                                                            "1\t0\t0\t\t一問目 です\n"
                                                            "2\t0\t0\t\t二問目\n"
                                                            "3\t0\t0\t\t三問目①\n"));
    // Afterwards the folder holds only the quiz: no record, note or other file was made.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Quiz.KWZ"});
}

// As in every mode: 2 for a file that cannot be read, 1 for one that is no quiz.
TEST_F(Report, StatsOfAQuizThatCannotBeReadNamesItAndExitsWithTwoOrOne) {
    // A count of 1 followed by a line that is no question header, so the file opens but does not
    // parse.
    Write("bad.kwz", "1\r\nnot a record\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.kwz"));
    // A missing file and a folder both cannot be read and give 2, and the malformed file gives 1.
    // In every case nothing goes to standard output and the error names the file.
    const std::pair<const char*, int> cases[] = {{"missing.kwz", 2}, {"folder.kwz", 2}, {"bad.kwz", 1}};
    for (const auto& [name, code] : cases) {
        const Outcome result = Run({"--stats", name});
        EXPECT_EQ(result.exitCode, code) << name;
        EXPECT_TRUE(result.out.isEmpty()) << name;
        EXPECT_TRUE(result.err.contains(name)) << name << ": " << result.err.constData();
    }
}

// Rows are appended out of time order, and one belongs to other.kwz. The output lists only
// quiz.kwz's three, oldest first, with the mode names in lower case.
TEST_F(Report, HistoryPrintsTheQuizDrillsOldestFirst) {
    const QString quiz = WriteQuiz("quiz.kwz");
    auto drill = [&](const QString& path, const char* when, DrillKind kind, int positions, int correct,
                     int score, qint64 seconds) {
        DrillHistoryRow row;
        row.finished = QDateTime::fromString(QString::fromLatin1(when), "yyyy-MM-dd HH:mm:ss");
        row.quizPath = path;
        row.title = "quiz.kwz";
        row.kind = kind;
        row.positions = positions;
        row.correct = correct;
        row.score = score;
        row.seconds = seconds;
        ASSERT_TRUE(DrillHistory::Append(row, Database()));
    };
    drill(quiz, "2024-05-02 08:30:00", DrillKind::Review, 3, 3, 100, 15);
    drill(quiz, "2024-05-01 21:05:09", DrillKind::Random, 10, 7, 70, 125);
    drill(dir.filePath("other.kwz"), "2024-05-01 22:00:00", DrillKind::Random, 5, 5, 100, 9);
    drill(quiz, "2024-05-03 07:00:00", DrillKind::Sequential, 3, 1, 33, 40);

    // Rows store the absolute quiz path while the program is given "quiz.kwz", so the lookup
    // depends on the relative name resolving against the working directory.
    const Outcome result = Run({"--history", "quiz.kwz"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.out, QByteArray("date\tmode\tpositions\tcorrect\tscore\tseconds\n"
                                     "2024-05-01 21:05:09\trandom\t10\t7\t70\t125\n"
                                     "2024-05-02 08:30:00\treview\t3\t3\t100\t15\n"
                                     "2024-05-03 07:00:00\tsequential\t3\t1\t33\t40\n"));
}

TEST_F(Report, HistoryWithoutADatabaseIsTheHeaderAlone) {
    // With no database file yet, the output is the header alone with exit code 0, and reading does
    // not create the data folder.
    const Outcome result = Run({"--history", "never-drilled.kwz"});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.out, QByteArray("date\tmode\tpositions\tcorrect\tscore\tseconds\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("data"))) << "reading creates no database";
}

// The drill column counts drills in the order they were appended to the whole database, so
// other.kwz's drill takes 2 and quiz.kwz's second drill shows 3. The question column is the
// position found by digest, and asked_as is the number stored with the answer.
TEST_F(Report, AnswersPrintsEveryAnswerOfTheQuizOldestFirst) {
    const QString quiz = WriteQuiz("quiz.kwz");
    auto drill = [&](const QString& path, const char* when, std::vector<DrillAnswer> answers) {
        DrillHistoryRow row;
        row.finished = QDateTime::fromString(QString::fromLatin1(when), "yyyy-MM-dd HH:mm:ss");
        row.quizPath = path;
        row.kind = DrillKind::Random;
        row.positions = static_cast<int>(answers.size());
        row.answers = std::move(answers);
        ASSERT_TRUE(DrillHistory::Append(row, Database()));
    };
    const std::vector<qint64> digests = Digests(quiz);
    drill(quiz, "2024-05-01 21:05:09",
          {{2, digests[1], AnswerResult::Right}, {3, digests[2], AnswerResult::Unknown}});
    // The other quiz's answer, with a digest of 11 that matches no question here, must not appear.
    drill(dir.filePath("other.kwz"), "2024-05-01 22:00:00", {{1, 11, AnswerResult::Wrong}});
    drill(quiz, "2024-05-02 08:30:00", {{3, digests[2], AnswerResult::Wrong}});

    // "./quiz.kwz" must give the same rows as "quiz.kwz": both spellings name the same quiz.
    for (const char* name : {"quiz.kwz", "./quiz.kwz"}) {
        const Outcome result = Run({"--answers", name});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_EQ(result.out, QByteArray("date\tdrill\tquestion\tresult\tasked_as\n"
                                         "2024-05-01 21:05:09\t1\t2\tright\t2\n"
                                         "2024-05-01 21:05:09\t1\t3\tunknown\t3\n"
                                         "2024-05-02 08:30:00\t3\t3\twrong\t3\n"));
        EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
    }
    // A quiz never drilled gets the header alone with exit code 0.
    const Outcome none = Run({"--answers", "never-drilled.kwz"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, QByteArray("date\tdrill\tquestion\tresult\tasked_as\n"));

    // A history this program cannot read: exit code 2 and the reason.
    QFile::remove(Database());
    // The database and its write-ahead log are both removed, so the text written next is all the
    // program finds.
    QFile::remove(Database() + "-wal");
    Write("data/KEPIRO/history.sqlite", QByteArray("not a database at all, only text").repeated(300));
    const Outcome broken = Run({"--answers", "quiz.kwz"});
    // An unreadable history fails with exit code 2, prints nothing on standard output, and names
    // the history in the error.
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.out.isEmpty());
    EXPECT_TRUE(broken.err.contains("history")) << broken.err.constData();
}

// Answers given before the quiz was edited elsewhere: each names its question by where it stands
// in the quiz now, found by its digest ("-" for one deleted or changed), as --stats and the drill
// count it, and last by the number it was asked as.
TEST_F(Report, AnswersNumberTheirQuestionsAsTheQuizStandsNow) {
    // 甲 stands first and fifth, so both share one digest; the cases below show how repeated
    // digests are matched.
    const QStringList asked = {"甲", "乙", "丙", "丁", "甲"};
    // The leading :: picks the namespace-scope WriteQuiz that takes a list of texts, not the
    // fixture's member of the same name.
    const QString quiz = ::WriteQuiz(dir, "quiz.kwz", asked);
    const std::vector<qint64> digests = Digests(quiz);
    DrillHistoryRow row;
    row.finished = QDateTime::fromString("2024-05-01 21:05:09", "yyyy-MM-dd HH:mm:ss");
    row.quizPath = quiz;
    row.positions = 5;
    // The drill asked the questions in reverse order.
    for (int q = 5; q >= 1; --q)
        row.answers.push_back(
            {q, digests[static_cast<std::size_t>(q - 1)], q % 2 ? AnswerResult::Right : AnswerResult::Wrong});
    // Answers are stored as asked as 5, 4, 3, 2, 1, odd numbers right and even wrong. The single
    // drill is appended once, before each case rewrites the quiz.
    ASSERT_TRUE(DrillHistory::Append(row, Database()));

    struct Case {
        const char* name;
        QStringList now;        // empty: the quiz file is gone
        const char* numbers[5]; // now, of the questions asked as 5, 4, 3, 2 and 1
    };
    // Worked cases. With 乙 deleted, now {甲,丙,丁,甲}, 丁 (asked as 4) stands at 3 and the 甲 asked as 5
    // at 4. When reordered, the 甲 asked as 1 matches the first 甲 now (2) and the one asked as 5
    // the second (5). With one 甲 left, both 甲 answers show 1.
    const Case cases[] = {
        {"as it was", asked, {"5", "4", "3", "2", "1"}},
        {"乙 deleted", {"甲", "丙", "丁", "甲"}, {"4", "3", "2", "-", "1"}},
        {"reordered", {"丁", "甲", "丙", "乙", "甲"}, {"5", "1", "3", "4", "2"}},
        {"丙 changed, one 甲 deleted", {"甲", "乙", "丙です", "丁"}, {"1", "4", "-", "2", "1"}},
        {"the quiz file gone", {}, {"-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        // The last case removes the quiz, so no digest can be found and every question shows "-".
        if (c.now.isEmpty())
            QFile::remove(quiz);
        else
            ::WriteQuiz(dir, "quiz.kwz", c.now);
        // The drill number is 1 because this database holds only the one drill, and each result
        // follows the parity of its asked-as number as stored.
        QByteArray expected = "date\tdrill\tquestion\tresult\tasked_as\n";
        for (int i = 0; i < 5; ++i)
            expected += QByteArray("2024-05-01 21:05:09\t1\t") + c.numbers[i] + '\t' +
                        ((5 - i) % 2 ? "right" : "wrong") + '\t' + QByteArray::number(5 - i) + '\n';
        const Outcome result = Run({"--answers", "quiz.kwz"});
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_EQ(result.out, expected) << c.name;
        // Standard error is empty exactly when the quiz file exists; a missing quiz is reported
        // there while the command still exits 0.
        EXPECT_EQ(result.err.isEmpty(), !c.now.isEmpty()) << c.name << ": " << result.err.constData();
    }
}

TEST_F(Report, UsageErrors) {
    // Each list breaks the usage: a mode with no quiz, two quizzes, or two modes at once. All must
    // exit 2 and print nothing on standard output.
    for (const QStringList& arguments :
         {QStringList{"--stats"}, QStringList{"--history", "a.kwz", "b.kwz"}, QStringList{"--answers"},
          QStringList{"--answers", "--history", "a.kwz"}, QStringList{"--stats", "--history", "a.kwz"},
          QStringList{"--stats", "--dump", "a.kwz"}}) {
        const Outcome result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
