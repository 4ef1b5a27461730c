#pragma once

#include "support/ModalHelper.h"
#include "support/XServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What an end-to-end test drives programs on: its own X server, a home folder with the programs'
// profile and data, the environment programs shown there run in, and, when a test starts it, openbox
// as the window manager. Tests derive from it beside their GoogleTest fixture.
class XDesktop {
public:
    ~XDesktop() { Stop(windowManager); }

    // The first of `tools` that is not installed, or an empty name when all of them are.
    static QString MissingTool(const QStringList& tools) {
        for (const QString& tool : tools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return {};
    }

    static void Stop(QProcess& process) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Starts openbox and waits until it manages the screen (it runs its start-up command then).
    bool StartWindowManager() {
        const QString ready = home.filePath(QStringLiteral("openbox-ready"));
        windowManager.setProcessEnvironment(env);
        windowManager.start(
            QStringLiteral("openbox"),
            {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        return windowManager.waitForStarted(10000) && WaitFor([&] { return QFile::exists(ready); }, 20000);
    }

    // Starts `name`, built beside the test, with `arguments` on this desktop.
    bool StartProgram(QProcess& process, const QString& name, const QStringList& arguments,
                      QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(channels);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name, arguments);
        return process.waitForStarted(10000);
    }

    // Runs a short command on this desktop and returns what it wrote to its standard output.
    QByteArray RunTool(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.waitForFinished(10000);
        return process.readAllStandardOutput();
    }

    QByteArray Xdotool(const QStringList& arguments) { return RunTool(QStringLiteral("xdotool"), arguments); }

    // The first visible window whose name matches `pattern`, waited for; an empty id when none came.
    QString WaitForWindow(const QString& pattern) {
        QString id;
        WaitFor(
            [&] {
                id = QString::fromLatin1(Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), pattern}))
                         .section(u'\n', 0, 0)
                         .trimmed();
                return !id.isEmpty();
            },
            20000);
        return id;
    }

    bool Visible(const QString& pattern) {
        return !Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         pattern})
                    .trimmed()
                    .isEmpty();
    }

    // Focuses `window` and sends it `keys`, with no modifier held down from before.
    void Keys(const QString& window, const QStringList& keys) {
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
    }

    // Waits until `program` shows more than one window of its own: a menu it opened.
    bool WaitForMenu(const QProcess& program) {
        const QString pid = QString::number(program.processId());
        return WaitFor(
            [&] {
                return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), pid})
                           .count('\n') > 1;
            },
            10000);
    }

    // Reads with `read` until two readings in a row agree and `usable` accepts them, for at most
    // `timeoutMs`; returns the last reading.
    template <class Read, class Usable> static auto SteadyReading(Read read, Usable usable, int timeoutMs) {
        decltype(read()) previous, current = read();
        WaitFor(
            [&] {
                previous = current;
                current = read();
                return usable(current) && current == previous;
            },
            timeoutMs);
        return current;
    }

    // The window's pixels as xwd dumps them, for telling whether it changed.
    QByteArray Picture(const QString& window) {
        return RunTool(QStringLiteral("xwd"), {QStringLiteral("-silent"), QStringLiteral("-id"), window});
    }

    // Saves `window`, or the whole screen when no window is given, as the PNG file `name` beside
    // the test, for a person to look at.
    void Screenshot(const QString& name, const QString& window = {}) {
        const QString source = window.isEmpty() ? QStringLiteral("-root") : QStringLiteral("-id ") + window;
        RunTool(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("xwd -silent %1 | convert xwd:- '%2'")
                     .arg(source, QCoreApplication::applicationDirPath() + QStringLiteral("/") + name)});
    }

    XServer x;
    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess windowManager;
};
