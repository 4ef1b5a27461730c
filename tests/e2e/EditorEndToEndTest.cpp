#include "support/ModalHelper.h"
#include "support/XDesktop.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

// A teacher's first quiz: kepiro --edit on a new file in a real X server with a real window
// manager, three questions typed with the keyboard alone (one of them true/false), saved, and
// drilled by kepiro.

namespace {

class EditorEndToEnd : public ::testing::Test, protected XDesktop {
protected:
    void SetUp() override {
        if (const QString tool = MissingTool({"Xvfb", "xdotool", "xwd", "openbox"}); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed";
        ASSERT_TRUE(x.Start());
        env = x.ProgramEnvironment(home.path());
        ASSERT_TRUE(StartWindowManager());
    }

    void TearDown() override { Stop(kepiro); }

    QString WindowName(const QString& window) {
        return QString::fromUtf8(Xdotool({QStringLiteral("getwindowname"), window})).trimmed();
    }

    void Activate(const QString& window) {
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    }

    // Keys and typed text for the active window, each word of `steps` either "type:TEXT" or a key
    // name for xdotool. The window is activated once before: activating it again between keys lets
    // a shortcut overtake typed keys the toolkit has not handled yet.
    void Do(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step.startsWith(QStringLiteral("type:")))
                Xdotool(
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), step.mid(5)});
            else
                Xdotool({QStringLiteral("key"), step});
        }
    }

    void Start(const QStringList& arguments) {
        ASSERT_TRUE(StartProgram(kepiro, QStringLiteral("kepiro"), arguments, QProcess::ForwardedChannels));
    }

    QProcess kepiro;
};

} // namespace

TEST_F(EditorEndToEnd, TypeAQuizOfThreeQuestionsSaveItAndDrillIt) {
    const QString quiz = home.filePath(QStringLiteral("new.kwz"));
    Start({QStringLiteral("--edit"), quiz});
    const QString editor = WaitForWindow(QStringLiteral("^問題の編集 - new\\.kwz$"));
    ASSERT_FALSE(editor.isEmpty());

    // Alt and a field's access key reach it; Tab goes from a choice to its "正解" box.
    Activate(editor);
    Do({"alt+t", "type:What is 2 + 2?", "alt+1", "type:4", "Tab", "space", "alt+2", "type:5"});
    Do({"ctrl+Return", "type:The capital of Japan", "alt+1", "type:Osaka", "alt+2", "type:Tokyo", "Tab",
        "space", "alt+3", "type:Kyoto", "alt+k", "type:Tokyo has been the capital since 1868."});
    // Tab goes from the question to the "○×問題" box. (Its access key clicks it a moment later, as
    // buttons do, which the save key sent at once would overtake.)
    Do({"ctrl+Return", "type:The sun rises in the east.", "Tab", "space"});
    ASSERT_TRUE(WaitFor([&] { return WindowName(editor).startsWith(u'*'); }));
    Do({"ctrl+s"});
    const bool saved = WaitFor([&] { return WindowName(editor) == QStringLiteral("問題の編集 - new.kwz"); });
    // The screen as the author sees it after saving, for a person to look at.
    Screenshot(QStringLiteral("e2e_editor.png"));
    ASSERT_TRUE(saved) << WindowName(editor).toStdString();

    QFile file(quiz);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("3\r\n"
                         "v1.1:1:2:0:1\r\nWhat is 2 + 2?\r\n4\r\n\r\n5\r\n\r\n"
                         "v1.1:1:3:1:1\r\nThe capital of Japan\r\nTokyo\r\n\r\nOsaka\r\n\r\nKyoto\r\n\r\n"
                         "Tokyo has been the capital since 1868.\r\n"
                         "v1.1:1:1:0:1\r\nThe sun rises in the east.\r\n\x81\x9b\r\n\r\n"));
    file.close();

    // Closing the editor ends the program.
    Do({"ctrl+w"});
    ASSERT_TRUE(kepiro.waitForFinished(10000));
    EXPECT_EQ(kepiro.exitCode(), 0);

    // The drill takes the quiz: its setup dialog, the note about the new record, then questions
    // until the results.
    Start({quiz});
    const QString setup = WaitForWindow(QStringLiteral("出題するパターンを選択してください"));
    ASSERT_FALSE(setup.isEmpty());
    Activate(setup);
    Do({"Return"});
    const QString notice = WaitForWindow(QStringLiteral("^KEPIRO$"));
    ASSERT_FALSE(notice.isEmpty());
    Activate(notice);
    Do({"Return"});
    const QString main = WaitForWindow(QStringLiteral("^new\\.kwz - KEPIRO$"));
    ASSERT_FALSE(main.isEmpty());
    // Each answer shows the next question or opens the results: waited for before the next one.
    auto resultsShown = [&] { return Visible(QStringLiteral("^見たい問題のボタンを押してください$")); };
    Activate(main);
    bool results = false;
    for (int answered = 0; answered < 60 && !results; ++answered) {
        QByteArray before = Picture(main), now;
        WaitFor([&] { return (now = Picture(main)) == before || (before = now, false); }, 10000);
        Do({"1", "0"});
        WaitFor([&] { return resultsShown() || Picture(main) != before; }, 10000);
        results = resultsShown();
    }
    EXPECT_TRUE(results) << "the drill on the typed quiz did not reach its results";
    QFile record(home.filePath(QStringLiteral("new.hkd")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().startsWith("'hkd3\r\n"));
}
