#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of kepiro. Without a mode option it runs the drill window on the
// first file named, if any; the other modes work without a window.
struct CommandLine {
    enum class Mode { Drill, Edit, Dump, Check, Stats, History, Answers, Import, Export, Help, Version, Error };
    Mode mode = Mode::Drill;
    QStringList files;
    // For Mode::Import and Mode::Export: the file to write, "-" for standard output.
    QString output;
    // For Mode::Error: what is wrong, in one line.
    QString error;
};

// Reads the command line, program name first. Options of the widget toolkit (-platform, -style …)
// are accepted and left to it.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text --help prints.
QString CommandLineHelp();

// The program's version, as the build gives it.
QString ProgramVersion();
