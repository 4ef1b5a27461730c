/*
 * Finds and starts a calculator: ResolveCalculator turns an entry of the list into an absolute
 * executable path, and LaunchCalculator tries the entries in order until one starts, with a
 * message when none does.
 */
#include "app/CalculatorLauncher.h"

#include "platform/core/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QStringList CalculatorPrograms() {
    return {QStringLiteral("dadazoz"), QStringLiteral("/usr/bin/gnome-calculator"),
            QStringLiteral("/usr/bin/xcalc")};
}

QString ResolveCalculator(const QString& program, const QString& programFolder) {
    auto executable = [](const QString& path) {
        QFileInfo info(path);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    };
    // Any name holding a slash is taken as a path and is not searched for.
    if (program.contains(QLatin1Char('/')))
        return executable(program);
    if (!programFolder.isEmpty()) {
        QString own = executable(QDir(programFolder).filePath(program));
        if (!own.isEmpty())
            return own;
    }
    // An empty entry of PATH, ".", or any other relative folder names the working directory or
    // a folder below it: only absolute folders are searched.
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    // findExecutable searches the system PATH when given no folders, so an empty list must end the
    // search here.
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(program, folders);
}

bool LaunchCalculator(const QStringList& programs, const QString& programFolder) {
    for (const QString& program : programs) {
        QString path = ResolveCalculator(program, programFolder);
        // An entry that resolves but fails to start is passed over for the next one.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    ShowMessage(QStringLiteral("dadazoz.exeを用意してください"));
    return false;
}
