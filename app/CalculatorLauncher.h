#pragma once

#include "platform/core/Profile.h"

#include <QString>
#include <QStringList>

// The programs the calculator command tries, in order: the companion calculator "dadazoz" by its
// bare name, then the desktop's calculators by full path.
QStringList CalculatorPrograms();

// Where a program of the list is started from: a bare name is looked up in `programFolder` (the
// running program's own folder) and then in the absolute folders of PATH; the working directory
// is never searched, so a file named like the calculator in a quiz folder does not run. A path is
// taken as it is. Empty when there is no executable file there.
QString ResolveCalculator(const QString& program, const QString& programFolder = ProgramFolder());

// Starts the first of `programs` that starts, without arguments and without waiting for it.
// After the last one has failed, shows "dadazoz.exeを用意してください" and returns false.
bool LaunchCalculator(const QStringList& programs = CalculatorPrograms(),
                      const QString& programFolder = ProgramFolder());
