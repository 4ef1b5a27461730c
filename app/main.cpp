#include "app/CKEPIROApp.h"
#include "app/CommandLine.h"
#include "app/ProgressReport.h"
#include "app/QuizDump.h"
#include "app/QuizTableCommand.h"
#include "quiz/QuizCheck.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.mode) {
    case CommandLine::Mode::Error:
        std::fprintf(stderr, "kepiro: %s\nTry 'kepiro --help' for more information.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    case CommandLine::Mode::Help: {
        QCoreApplication app(argc, argv);
        QTextStream(stdout) << CommandLineHelp();
        return 0;
    }
    case CommandLine::Mode::Version:
        std::printf("kepiro %s\n", ProgramVersion().toLocal8Bit().constData());
        return 0;
    case CommandLine::Mode::Dump: {
        QCoreApplication app(argc, argv);
        return DumpQuizFile(line.files.constFirst());
    }
    case CommandLine::Mode::Check: {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        int worst = 0;
        for (const QString& file : line.files) {
            worst = std::max(worst, CheckQuizFile(file, out, err));
            out.flush();
        }
        return worst;
    }
    case CommandLine::Mode::Stats:
    case CommandLine::Mode::History: {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        return line.mode == CommandLine::Mode::Stats ? PrintQuizStats(line.files.constFirst(), out)
                                                     : PrintDrillHistory(line.files.constFirst(), out);
    }
    case CommandLine::Mode::Import:
    case CommandLine::Mode::Export: {
        QCoreApplication app(argc, argv);
        return line.mode == CommandLine::Mode::Import
                   ? ImportQuizTableFile(line.files.constFirst(), line.output)
                   : ExportQuizTableFile(line.files.constFirst(), line.output);
    }
    case CommandLine::Mode::Drill:
        break;
    }
    CKEPIROApp theApp;
    return theApp.Run(argc, argv);
}
