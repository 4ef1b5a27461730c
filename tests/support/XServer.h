#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// An Xvfb server of its own for one test, stopped with the test.
class XServer {
public:
    ~XServer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            // The next test's server may take the same display number: this one must be gone.
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // Starts Xvfb on a display number of its own choosing, with a screen of `screen` (width x height
    // x depth); it writes the number once it is ready.
    // The server never resets: without -noreset it starts over whenever its last client leaves
    // (a short-lived xdotool call, a program that quits) and refuses whoever connects meanwhile.
    bool Start(const QString& screen = QStringLiteral("1280x1024x24")) {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            out += m_process.readAllStandardOutput();
        }
        display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        return true;
    }

    // The environment of a program shown on this server, with profile and data folders under
    // `home` and no sound device.
    QProcessEnvironment ProgramEnvironment(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        return env;
    }

    QString display;

private:
    QProcess m_process;
};
