/*
 * Picks a sound's path: the program's own folder first, then the shared folder beside it, else the
 * own path.
 */
#include "sound/SoundFile.h"

#include <QDir>
#include <QFileInfo>

QString SoundFile(const QString& programFolder, const QString& name) {
    const QString own = programFolder + name;
    if (QFileInfo(own).isFile())
        return own;
    const QString shared = QDir::cleanPath(programFolder + QStringLiteral("../share/kepiro/") + name);
    if (QFileInfo(shared).isFile())
        return shared;
    return own;
}
