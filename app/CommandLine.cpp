/*
 * Turns the program's arguments into a CommandLine (mode, files, output, error text) and writes
 * the help text. Parser puts every option into a QCommandLineParser, and both ParseCommandLine and
 * CommandLineHelp build their own, so the help lists just what parsing accepts. kModes drives both
 * the mode options and the check on how many files each mode takes. Help and version come before
 * any mode, only one mode may be given, and -o belongs to --import and --export alone.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

#ifndef KEPIRO_VERSION
// Without a version from the build, ProgramVersion gives "0".
#define KEPIRO_VERSION "0"
#endif

namespace {

// The modes other than the drill: the option, the mode, and how many files it takes (-1: one or
// more, 0: none or one).
struct ModeOption {
    const char* name;
    CommandLine::Mode mode;
    // 1 means exactly one file; ParseCommandLine tests only for 1 and 0, and any other value asks
    // for one or more.
    int nFiles;
    const char* help;
};

// The order here is the order of the options in the help, and it decides the message when two
// modes are given: with --dump and --edit, edit comes first, so the text is "--edit and --dump
// cannot be given together."
const ModeOption kModes[] = {
    {"edit", CommandLine::Mode::Edit, 0,
     "Open the quiz editor alone on FILE (a new quiz when FILE does not exist yet, an untitled one without "
     "FILE); the program ends when the editor closes. Saving rewrites the answer record with the quiz."},
    {"dump", CommandLine::Mode::Dump, 1, "Read FILE as the drill does and print its questions as JSON."},
    {"check", CommandLine::Mode::Check, -1,
     "Report every problem that makes a quiz file rejected or read differently than its author may expect; "
     "exit "
     "1 if any."},
    {"stats", CommandLine::Mode::Stats, 1,
     "Print each question of FILE with its counts from the answer record as tab-separated text. A record "
     "that holds another number of questions than FILE shows no counts, and a line on standard error says "
     "so."},
    {"history", CommandLine::Mode::History, 1,
     "Print the drills of FILE from the drill history, oldest first, as tab-separated text."},
    {"answers", CommandLine::Mode::Answers, 1,
     "Print every answer given in the drills of FILE from the drill history, oldest first, as tab-separated "
     "text: date, drill, the question's number in FILE as it is now (found by its text and choices; \"-\" "
     "when FILE no longer holds it), right, wrong or unknown (\"わかりません\"), and last the question's "
     "number when it was asked."},
    {"import", CommandLine::Mode::Import, 1,
     "Make the quiz named by -o from the table FILE: a spreadsheet file (.xlsx or .ods; the sheet 問題, or "
     "else the first, every cell as it shows), or text (comma-, tab- or semicolon-separated, as its header "
     "row shows; UTF-8 or Shift-JIS): a header row naming the columns 問題, 正解数, 選択肢1 to 選択肢5 and "
     "解説 in "
     "any order, then one row per question. Every row is checked first, with the rules of --check; with any "
     "problem nothing is written and the exit code is 1."},
    {"export", CommandLine::Mode::Export, 1,
     "Write the quiz FILE as the table named by -o: .xlsx or .ods with every cell text, or .csv (.tsv/.txt "
     "tab-separated) in UTF-8."},
};

struct Parser {
    QCommandLineParser parser;
    // Help is an ordinary option rather than the parser's built-in one, so ParseCommandLine checks
    // it itself and returns Mode::Help.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this text.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the program's version.")};
    // The value name makes -o take the next argument as its value.
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("Where --import and --export write; \"-\" is standard output."),
                              QStringLiteral("OUT")};

    Parser() {
        parser.setApplicationDescription(QStringLiteral(
            "A multiple-choice drill on quiz files (.kwz). Without options kepiro opens the "
            "quiz file, if one is given, and runs the drill; the answer record (.hkd) is kept "
            "beside the quiz. Quiz files are Shift-JIS (code page 932) or UTF-8 text.\n\n"
            "Exit codes: 0 fine, 1 the input is bad (a quiz rejected or with problems, a table "
            "with problems), 2 usage or a file that cannot be read or written, in every mode."));
        // "-platform offscreen" reads as one option named "platform", as the widget toolkit reads it.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version});
        for (const ModeOption& mode : kModes)
            parser.addOption(
                QCommandLineOption(QString::fromLatin1(mode.name), QString::fromUtf8(mode.help)));
        parser.addOption(output);
        // The widget toolkit's own options, taken from the command line by the window before the
        // drill reads it; accepted here so that they are not unknown.
        for (const char* name :
             {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
              "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "qmljsdebugger"}) {
            // These options take a value, so in "-platform offscreen" the word offscreen is
            // consumed as the value and is not left over as a FILE.
            QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        // These take no value: a word after them stays a positional argument.
        for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
            QCommandLineOption option(QString::fromLatin1(name));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QStringLiteral("A quiz file (a table for --import); --check takes several. "
                           "Give \"--\" before a file name that begins with \"-\"."),
            QStringLiteral("[FILE...]"));
    }
};

} // namespace

// Stops at the first problem, returning a line whose mode is Error and whose error holds the text;
// a line without any mode option keeps its default mode and only its files.
CommandLine ParseCommandLine(const QStringList& arguments) {
    Parser p;
    CommandLine line;
    auto error = [&line](const QString& text) {
        line.mode = CommandLine::Mode::Error;
        line.error = text;
        return line;
    };
    // Fails on an unknown option or an option missing its value, with the parser's own message.
    if (!p.parser.parse(arguments))
        return error(p.parser.errorText());
    // The files are stored before the help and version checks, so those lines carry them too.
    line.files = p.parser.positionalArguments();
    if (p.parser.isSet(p.help)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (p.parser.isSet(p.version)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    const ModeOption* chosen = nullptr;
    for (const ModeOption& mode : kModes) {
        if (!p.parser.isSet(QString::fromLatin1(mode.name)))
            continue;
        if (chosen)
            return error(QStringLiteral("--%1 and --%2 cannot be given together.")
                             .arg(QLatin1String(chosen->name), QLatin1String(mode.name)));
        chosen = &mode;
    }
    const bool takesOutput =
        chosen && (chosen->mode == CommandLine::Mode::Import || chosen->mode == CommandLine::Mode::Export);
    // Checked before the no-mode return, so "kepiro -o x.kwz quiz.kwz" is an error rather than a
    // drill.
    if (p.parser.isSet(p.output) && !takesOutput)
        return error(QStringLiteral("-o is for --import and --export only."));
    if (!chosen)
        return line;
    // Worked cases: --dump with no file fails here; --edit with two fails at the next check;
    // --check with none passes both, since its count is -1, and fails at the third; --edit with
    // none passes all three.
    if (chosen->nFiles == 1 && line.files.size() != 1)
        return error(QStringLiteral("--%1 takes exactly one file.").arg(QLatin1String(chosen->name)));
    if (chosen->nFiles == 0 && line.files.size() > 1)
        return error(QStringLiteral("--%1 takes at most one file.").arg(QLatin1String(chosen->name)));
    if (line.files.isEmpty() && chosen->nFiles != 0)
        return error(QStringLiteral("--%1 takes one or more quiz files.").arg(QLatin1String(chosen->name)));
    if (takesOutput) {
        // Empty when -o is not given, as well as when its value is empty.
        line.output = p.parser.value(p.output);
        if (line.output.isEmpty())
            return error(QStringLiteral("--%1 needs -o and the file to write (\"-\" for standard output).")
                             .arg(QLatin1String(chosen->name)));
    }
    line.mode = chosen->mode;
    return line;
}

QString CommandLineHelp() {
    // A fresh Parser, so the help text shows every option that parsing registers.
    Parser p;
    // The first line names the program as it is called, not as its path happens to be spelt.
    QString text = p.parser.helpText();
    // The parser's first line names the program by its path; everything from the first newline on
    // is kept, and only that first line is replaced.
    text = QStringLiteral("Usage: kepiro [options] [FILE...]") + text.mid(text.indexOf(u'\n'));
    return text +
           QStringLiteral(
               "\nExamples:\n"
               "  kepiro kanji.kwz                      drill on kanji.kwz\n"
               "  kepiro --edit kanji.kwz               write or correct the questions of kanji.kwz\n"
               "  kepiro --check *.kwz                  check quiz files before handing them out\n"
               "  kepiro --dump kanji.kwz               print kanji.kwz as the drill reads it\n"
               "  kepiro --stats kanji.kwz              print the questions of kanji.kwz with their counts\n"
               "  kepiro --history kanji.kwz            print the drills of kanji.kwz with their scores\n"
               "  kepiro --answers kanji.kwz            print every answer given to kanji.kwz\n"
               "  kepiro --import kanji.xlsx -o kanji.kwz make a quiz from a spreadsheet (.xlsx, .ods, "
               ".csv)\n"
               "  kepiro --export kanji.kwz -o kanji.xlsx open a quiz in a spreadsheet\n");
}

QString ProgramVersion() {
    return QStringLiteral(KEPIRO_VERSION);
}
