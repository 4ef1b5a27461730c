/*
 * Turns the arguments into a CommandLine and runs the one mode it names. The output modes each
 * create at most a QCoreApplication and return their own exit code; --edit runs the editor, and
 * otherwise the drill application runs. FinishOutput turns a write to standard output that did not
 * arrive into exit code 2.
 */
#include "app/CKEPIROApp.h"
#include "app/CommandLine.h"
#include "app/QuizDump.h"
#include "app/QuizTableCommand.h"
#include "drill/CModeSelectDlg.h"
#include "platform/core/FileName.h"
#include "quiz/QuizCheck.h"
#include "results/HistoryModule.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// What went to standard output must have arrived: a full disk or a closed pipe is an error of its
// own, exit code 2, with the system's reason.
// `out`, when the mode wrote through one, knows the reason of a write that failed inside it.
int FinishOutput(int code, QTextStream* out = nullptr) {
    QString reason;
    if (out) {
        // The stream's own error comes first, because a failure inside QTextStream may leave
        // stdout's flags untouched.
        out->flush();
        if (out->status() != QTextStream::Ok)
            reason = out->device()->errorString();
    }
    // errno is cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (reason.isEmpty() && flushed && !std::ferror(stdout))
        return code;
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(!flushed && errno ? errno : EIO));
    std::fprintf(stderr, "kepiro: cannot write to standard output: %s\n", reason.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    // The program name is converted too, since ParseCommandLine expects it first.
    for (int i = 0; i < argc; ++i)
        arguments << FileNameFromBytes(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    // Set before the switch so every mode that reads a quiz finds the drill-settings hook in
    // place.
    CKEPIRODoc::Hosts().askDrillSettings = &CModeSelectDlg::Ask;
    switch (line.mode) {
    case CommandLine::Mode::Error:
        std::fprintf(stderr, "kepiro: %s\nTry 'kepiro --help' for more information.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    case CommandLine::Mode::Help: {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        out << CommandLineHelp();
        return FinishOutput(0, &out);
    }
    case CommandLine::Mode::Version:
        std::printf("kepiro %s\n", ProgramVersion().toLocal8Bit().constData());
        // printf needs no QCoreApplication, but its output still goes through FinishOutput's
        // check.
        return FinishOutput(0);
    case CommandLine::Mode::Dump: {
        QCoreApplication app(argc, argv);
        // DumpQuizFile flushes and checks standard output itself and returns 2 on failure, so
        // FinishOutput is not applied.
        return DumpQuizFile(line.files.constFirst());
    }
    case CommandLine::Mode::Check: {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        int worst = 0;
        for (const QString& file : line.files) {
            // The exit code is the worst over all files: codes 0, 1, 0 give 1, and a 2 from any
            // file wins.
            worst = std::max(worst, CheckQuizFile(file, out, err));
            out.flush();
        }
        return FinishOutput(worst, &out);
    }
    case CommandLine::Mode::Stats:
    case CommandLine::Mode::History:
    case CommandLine::Mode::Answers: {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        const QString& file = line.files.constFirst();
        const int code = line.mode == CommandLine::Mode::Stats ? HistoryModule::PrintQuizStats(file, out)
                         : line.mode == CommandLine::Mode::History
                             ? HistoryModule::PrintDrillHistory(file, out)
                             : HistoryModule::PrintAnswerHistory(file, out);
        return FinishOutput(code, &out);
    }
    case CommandLine::Mode::Import:
    case CommandLine::Mode::Export: {
        QCoreApplication app(argc, argv);
        // Both functions report their own write failures through WriteOutput, so their code is
        // returned as it is.
        return line.mode == CommandLine::Mode::Import
                   ? ImportQuizTableFile(line.files.constFirst(), line.output)
                   : ExportQuizTableFile(line.files.constFirst(), line.output);
    }
    case CommandLine::Mode::Edit: {
        CKEPIROApp editor;
        // value(0) gives an empty name when no file was given.
        return editor.RunEditor(argc, argv, line.files.value(0));
    }
    case CommandLine::Mode::Drill:
        // Drill leaves the switch to start the drill application below.
        break;
    }
    CKEPIROApp theApp;
    return theApp.Run(argc, argv);
}
