#include "results/DrillHistory.h"
#include "support/ModalHelper.h"
#include "support/XDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

// The real kepiro program in a real X server, driven like a user with xdotool.

namespace {

// The true/false questions of a quiz file by their index: true when "○" is the correct mark.
std::map<int, bool> TrueFalseQuestions(const QByteArray& quiz, int* pCount) {
    QList<QByteArray> lines = quiz.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    int at = 0;
    auto next = [&]() -> QByteArray { return at < lines.size() ? lines[at++] : QByteArray(); };
    const int count = next().trimmed().toInt();
    std::map<int, bool> marks;
    for (int q = 0; q < count; ++q) {
        const QByteArray first = next();
        if (!first.startsWith("v1.1")) {
            at += 10;
            continue;
        }
        const QList<QByteArray> numbers = first.split(':');
        const int questionLines = numbers.value(1).toInt(), choices = numbers.value(2).toInt(),
                  explanationLines = numbers.value(3).toInt();
        at += questionLines;
        const QByteArray firstChoice = next();
        at += 2 * choices - 1 + explanationLines;
        if (choices == 1 && (firstChoice == "\x81\x9b" || firstChoice == "\x81\x7e"))
            marks[q] = firstChoice == "\x81\x9b";
    }
    *pCount = count;
    return marks;
}

class EndToEnd : public ::testing::Test, protected XDesktop {
protected:
    void SetUp() override {
        if (const QString tool = MissingTool({"Xvfb", "xdotool", "xwd"}); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed";
        ASSERT_TRUE(x.Start());
        env = x.ProgramEnvironment(home.path());
    }

    // Starts kepiro on `quiz` and accepts the setup dialog and the note about the new record file
    // with Enter; returns the main window, or an empty id after a failure.
    QString StartOnTheQuiz(const QString& quiz) {
        if (!StartProgram(kepiro, QStringLiteral("kepiro"), {quiz})) {
            ADD_FAILURE() << "kepiro did not start";
            return {};
        }
        const QString setup = WaitForWindow(QStringLiteral("出題するパターンを選択してください"));
        if (setup.isEmpty()) {
            ADD_FAILURE() << "no setup dialog";
            return {};
        }
        Keys(setup, {QStringLiteral("Return")});
        const QString notice = WaitForWindow(QStringLiteral("^KEPIRO$"));
        if (notice.isEmpty()) {
            ADD_FAILURE() << "no message about the new record file";
            return {};
        }
        Keys(notice, {QStringLiteral("Return")});
        const QString main = WaitForWindow(QStringLiteral("^sample\\.kwz - KEPIRO$"));
        if (main.isEmpty())
            ADD_FAILURE() << "no main window";
        return main;
    }

    void TearDown() override { Stop(kepiro); }

    // Answers every position with choice 1 until the results dialog opens; returns the positions
    // answered, or -1 when no results dialog came. Each answer either shows the next heading or
    // opens the results, so every pair of keys is waited for before the next is sent.
    int AnswerWithFirstChoiceUntilResults(const QString& main) {
        QByteArray before = SteadyPicture(main);
        for (int answered = 1; answered <= 60; ++answered) {
            Keys(main, {QStringLiteral("1"), QStringLiteral("0")});
            WaitFor([&] { return Visible(kResultsTitle) || Picture(main) != before; }, 10000);
            before = SteadyPicture(main);
            // The last answer opens the results dialog, which may map a moment after the main
            // window has changed: keys sent meanwhile would go to a window the dialog blocks.
            if (WaitFor([&] { return Visible(kResultsTitle); }, 250))
                return answered;
        }
        return -1;
    }

    const QString kResultsTitle = QStringLiteral("^見たい問題のボタンを押してください$");

    // Waits until two pictures in a row agree: the window has finished drawing.
    QByteArray SteadyPicture(const QString& window) {
        return SteadyReading([&] { return Picture(window); },
                             [](const QByteArray& picture) { return !picture.isEmpty(); }, 10000);
    }

    QProcess kepiro;
};

} // namespace

TEST_F(EndToEnd, DrillWithTheKeyboardAndQuitFromTheMenu) {
    const QString quiz = home.filePath(QStringLiteral("sample.kwz"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz"), quiz));
    QFile quizFile(quiz);
    ASSERT_TRUE(quizFile.open(QIODevice::ReadOnly));
    const int count = quizFile.readLine().trimmed().toInt();
    quizFile.close();
    ASSERT_GT(count, 0);

    const QString main = StartOnTheQuiz(quiz);
    ASSERT_FALSE(main.isEmpty());
    Keys(main, {QStringLiteral("3")});
    const QByteArray chosen = SteadyPicture(main);
    Screenshot(QStringLiteral("e2e_question_screen.png"), main);
    Keys(main, {QStringLiteral("0")});
    EXPECT_TRUE(WaitFor([&] { return Picture(main) != chosen; }, 10000))
        << "answering changed nothing on screen";

    // The progress window of the quiz: a window of its own beside the drill.
    Keys(main, {QStringLiteral("ctrl+r")});
    const QString progress = WaitForWindow(QStringLiteral("^成績 - sample\\.kwz$"));
    ASSERT_FALSE(progress.isEmpty()) << "Ctrl+R opened no progress window";
    SteadyPicture(progress);
    Screenshot(QStringLiteral("e2e_progress.png"), progress);

    Keys(main, {QStringLiteral("alt+f")});
    EXPECT_TRUE(WaitForMenu(kepiro)) << "the File menu did not open";
    Xdotool({QStringLiteral("key"), QStringLiteral("x")});
    ASSERT_TRUE(kepiro.waitForFinished(20000)) << "kepiro did not quit";
    EXPECT_EQ(kepiro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kepiro.exitCode(), 0);

    QFile record(home.filePath(QStringLiteral("sample.hkd")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << "no record file beside the quiz";
    const QList<QByteArray> lines = record.readAll().split('\n');
    ASSERT_GE(lines.size(), count + 1);
    EXPECT_EQ(lines[0].trimmed(), "'hkd" + QByteArray::number(count));
    for (int i = 1; i <= count; ++i)
        EXPECT_EQ(lines[i].trimmed(), "0/0") << "entry " << i;

    QSettings profile(
        home.filePath(QStringLiteral("config/Local AppWizard-Generated Applications/KEPIRO.ini")),
        QSettings::IniFormat);
    EXPECT_EQ(profile.value(QStringLiteral("Recent File List/File1")).toString(),
              QDir(home.path()).filePath(QStringLiteral("sample.kwz")));
    for (const char* key : {"left", "top", "right", "bottom"})
        EXPECT_TRUE(profile.contains(QStringLiteral("Horvantel/") + QLatin1String(key))) << key;
    EXPECT_GT(profile.value(QStringLiteral("Horvantel/right")).toInt(),
              profile.value(QStringLiteral("Horvantel/left")).toInt());
}

TEST_F(EndToEnd, WholeDrillThenReviewThenQuitFromTheResults) {
    const QString quiz = home.filePath(QStringLiteral("sample.kwz"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz"), quiz));
    QFile quizFile(quiz);
    ASSERT_TRUE(quizFile.open(QIODevice::ReadOnly));
    int count = 0;
    const std::map<int, bool> marks = TrueFalseQuestions(quizFile.readAll(), &count);
    quizFile.close();
    // Choice 1 is always "○": the "○" questions come out right and the "×" ones wrong.
    ASSERT_TRUE(std::count_if(marks.begin(), marks.end(), [](const auto& m) { return m.second; }) > 0);
    ASSERT_TRUE(std::count_if(marks.begin(), marks.end(), [](const auto& m) { return !m.second; }) > 0);

    const QString main = StartOnTheQuiz(quiz);
    ASSERT_FALSE(main.isEmpty());

    const int drill = AnswerWithFirstChoiceUntilResults(main);
    ASSERT_GT(drill, 0) << "no results dialog";
    QString results = WaitForWindow(kResultsTitle);
    SteadyPicture(results);
    Screenshot(QStringLiteral("e2e_results.png"), results);
    // The buttons in tab order: "問題を開く", "復習", "終了".
    Keys(results, {QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] { return !Visible(kResultsTitle); }, 10000));

    const int review = AnswerWithFirstChoiceUntilResults(main);
    ASSERT_GT(review, 0) << "no results after the review drill";
    results = WaitForWindow(kResultsTitle);
    Keys(results, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(kepiro.waitForFinished(20000)) << "kepiro did not quit";
    EXPECT_EQ(kepiro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kepiro.exitCode(), 0);

    // The record as the review's results wrote it.
    QFile record(home.filePath(QStringLiteral("sample.hkd")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << "no record file beside the quiz";
    const QList<QByteArray> lines = record.readAll().split('\n');
    ASSERT_GE(lines.size(), count + 1);
    EXPECT_EQ(lines[0].trimmed(), "'hkd" + QByteArray::number(count));
    int asked = 0, correct = 0;
    for (int q = 0; q < count; ++q) {
        const QList<QByteArray> entry = lines[q + 1].trimmed().split('/');
        ASSERT_EQ(entry.size(), 2) << "entry " << q + 1;
        const int c = entry[0].toInt(), a = entry[1].toInt();
        EXPECT_LE(c, a) << "entry " << q + 1;
        asked += a;
        correct += c;
        if (auto mark = marks.find(q); mark != marks.end()) {
            // "○" questions never come back for review; "×" ones come back each time they were asked.
            EXPECT_GE(a, 1) << "entry " << q + 1;
            EXPECT_EQ(c, mark->second ? a : 0) << "entry " << q + 1;
            if (!mark->second) {
                EXPECT_EQ(a % 2, 0) << "entry " << q + 1;
            }
        }
    }
    // The drill history holds the drill and its review, in that order.
    const std::vector<DrillHistoryRow> drills =
        DrillHistory::ForQuiz(quiz, home.filePath(QStringLiteral("data/KEPIRO/history.sqlite")));
    ASSERT_EQ(drills.size(), 2u);
    EXPECT_EQ(drills[0].kind, DrillKind::Random);
    EXPECT_EQ(drills[0].positions, drill);
    EXPECT_EQ(drills[0].correct, drill - review);
    EXPECT_EQ(drills[0].title, QStringLiteral("sample.kwz"));
    EXPECT_EQ(drills[1].kind, DrillKind::Review);
    EXPECT_EQ(drills[1].positions, review);
    EXPECT_LE(drills[0].finished, drills[1].finished);

    // Every answer of both, in drill order: the review asks the drill's wrong questions in order.
    const std::vector<AnswerHistoryRow> answers =
        DrillHistory::AnswersForQuiz(quiz, home.filePath(QStringLiteral("data/KEPIRO/history.sqlite")));
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(drill + review));
    std::vector<int> wrongInDrill, askedInReview;
    for (int i = 0; i < drill + review; ++i) {
        const AnswerHistoryRow& answer = answers[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(answer.drill, i < drill ? 1 : 2);
        EXPECT_NE(answer.result, AnswerResult::Unknown) << "every position was answered";
        ASSERT_GE(answer.question, 1);
        ASSERT_LE(answer.question, count);
        if (auto mark = marks.find(answer.question - 1); mark != marks.end()) {
            EXPECT_EQ(answer.result == AnswerResult::Right, mark->second);
        }
        if (i < drill && answer.result != AnswerResult::Right)
            wrongInDrill.push_back(answer.question);
        if (i >= drill)
            askedInReview.push_back(answer.question);
    }
    EXPECT_EQ(askedInReview, wrongInDrill);

    // The review asks every wrong position of the drill once more.
    const int rightInDrill = drill - review;
    EXPECT_GT(rightInDrill, 0);
    EXPECT_GT(review, 0);
    EXPECT_EQ(asked, drill + review);
    EXPECT_GE(correct, rightInDrill);
    EXPECT_LE(correct, rightInDrill + review);
}
