#pragma once

#include <QString>

// Where the program's sounds are: in the program's own folder (a build tree, or a program copied
// together with its sounds), else in ../share/kepiro/ beside it (an installed tree, bin/ and
// share/ side by side). `programFolder` ends in "/". When neither holds `name`, the path in the
// program's own folder is returned, so that the reader reports the missing file there.
QString SoundFile(const QString& programFolder, const QString& name);
