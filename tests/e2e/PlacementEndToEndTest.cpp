#include "support/ModalHelper.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

// The real kepiro program, quit and started again in a real X server: the main window comes back
// where the learner left it, with and without a window manager around it.

namespace {

// Where the learner drags the window before the first quit (the frame's outer corner), and the size
// it is given there: smaller than the form, so that the form scrolls.
constexpr int kMovedX = 200;
constexpr int kMovedY = 150;
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kCycles = 3;
constexpr int kTolerance = 2;

bool Near(const QPoint& a, const QPoint& b) {
    return std::abs(a.x() - b.x()) <= kTolerance && std::abs(a.y() - b.y()) <= kTolerance;
}

std::string Text(const QPoint& p) {
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
}

class Placement : public ::testing::Test, protected XDesktop {
protected:
    void SetUp() override {
        if (const QString tool = MissingTool({"Xvfb", "xdotool"}); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed";
        ASSERT_TRUE(x.Start());
        env = x.ProgramEnvironment(home.path());
    }

    void TearDown() override { Stop(kepiro); }

    // Starts kepiro without a quiz and returns its main window once it is shown, or an empty id.
    QString StartKepiro() {
        if (!StartProgram(kepiro, QStringLiteral("kepiro"), {}))
            return {};
        return WaitForWindow(QStringLiteral("^無題 - KEPIRO$"));
    }

    // The window's position and size as xdotool reports them. Under a window manager xdotool adds
    // the window's offset inside its frame to the position, which stays the same from run to run.
    std::optional<QRect> Geometry(const QString& window) {
        std::optional<int> x, y, width, height;
        const QList<QByteArray> lines =
            Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("X="))
                x = line.mid(2).toInt();
            if (line.startsWith("Y="))
                y = line.mid(2).toInt();
            if (line.startsWith("WIDTH="))
                width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT="))
                height = line.mid(7).toInt();
        }
        if (!x || !y || !width || !height)
            return std::nullopt;
        return QRect(*x, *y, *width, *height);
    }
    std::optional<QPoint> Position(const QString& window) {
        const std::optional<QRect> geometry = Geometry(window);
        return geometry ? std::optional<QPoint>(geometry->topLeft()) : std::nullopt;
    }

    // Waits until the window stands near `expected` at its size; returns how it stood last.
    QRect SettlesNear(const QString& window, const QRect& expected) {
        QRect last(-9999, -9999, 0, 0);
        WaitFor(
            [&] {
                if (auto g = Geometry(window))
                    last = *g;
                return Near(last.topLeft(), expected.topLeft()) && last.size() == expected.size();
            },
            5000);
        return last;
    }

    // Quits with the File menu's Exit, as a learner would, and waits for the program to end.
    bool QuitFromTheMenu(const QString& window) {
        Keys(window, {QStringLiteral("alt+f")});
        if (!WaitForMenu(kepiro))
            return false;
        Xdotool({QStringLiteral("key"), QStringLiteral("x")});
        return kepiro.waitForFinished(20000) && kepiro.exitStatus() == QProcess::NormalExit &&
               kepiro.exitCode() == 0;
    }

    QPoint StoredCorner() {
        QSettings profile(
            home.filePath(QStringLiteral("config/Local AppWizard-Generated Applications/KEPIRO.ini")),
            QSettings::IniFormat);
        return {profile.value(QStringLiteral("Horvantel/left"), -9999).toInt(),
                profile.value(QStringLiteral("Horvantel/top"), -9999).toInt()};
    }

    // Moves and sizes the window of the first run, then quits and starts again `kCycles` times:
    // every start shows the window where it stood before, at the same size, and the profile keeps
    // the frame's outer corner.
    void ComesBackWhereItWasLeft() {
        QString window = StartKepiro();
        ASSERT_FALSE(window.isEmpty()) << "no main window";
        ASSERT_TRUE(Position(window).has_value());
        Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QString::number(kWidth),
                 QString::number(kHeight)});
        Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QString::number(kMovedX),
                 QString::number(kMovedY)});
        const std::optional<QRect> left = Geometry(window);
        ASSERT_TRUE(left.has_value());
        ASSERT_EQ(left->size(), QSize(kWidth, kHeight));
        std::cout << "moved to " << Text(left->topLeft()) << "\n";

        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            ASSERT_TRUE(QuitFromTheMenu(window)) << "cycle " << cycle << ": kepiro did not quit";
            const QPoint stored = StoredCorner();
            window = StartKepiro();
            ASSERT_FALSE(window.isEmpty()) << "cycle " << cycle << ": no main window";
            const QRect shown = SettlesNear(window, *left);
            std::cout << "cycle " << cycle << ": stored " << Text(stored) << ", shown at "
                      << Text(shown.topLeft()) << " size " << shown.width() << "x" << shown.height() << "\n";
            EXPECT_TRUE(Near(stored, QPoint(kMovedX, kMovedY)))
                << "cycle " << cycle << ": the profile holds " << Text(stored)
                << " instead of the frame's corner " << Text(QPoint(kMovedX, kMovedY));
            EXPECT_TRUE(Near(shown.topLeft(), left->topLeft()))
                << "cycle " << cycle << ": the window came back at " << Text(shown.topLeft())
                << " instead of " << Text(left->topLeft());
            EXPECT_EQ(shown.size(), left->size())
                << "cycle " << cycle << ": the window came back " << shown.width() << "x" << shown.height();
        }
        ASSERT_TRUE(QuitFromTheMenu(window));
    }

    QProcess kepiro;
};

} // namespace

TEST_F(Placement, ComesBackWhereItWasLeftUnderAWindowManager) {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(StartWindowManager()) << "openbox did not start";
    ComesBackWhereItWasLeft();
}

TEST_F(Placement, ComesBackWhereItWasLeftWithoutAWindowManager) {
    ComesBackWhereItWasLeft();
}
