/*
 * Opens the per-user INI profile through QSettings, and finds the executable's folder by resolving
 * the /proc/self/exe link.
 */
#include "platform/core/Profile.h"

#include <QFileInfo>

std::unique_ptr<QSettings> OpenProfile() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Local AppWizard-Generated Applications"),
                                       QStringLiteral("KEPIRO"));
}

QString ProgramFolder() {
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}
