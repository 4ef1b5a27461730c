#include "app/CommandLine.h"

#include <QCommandLineParser>

#ifndef KEPIRO_VERSION
#define KEPIRO_VERSION "0"
#endif

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this text.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the program's version.")};
    QCommandLineOption dump{QStringLiteral("dump"),
                            QStringLiteral("Read FILE as the drill does and print its questions as JSON.")};
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Report every problem that makes a quiz file rejected or read "
                                            "differently than its author may expect; exit 1 if any.")};
    QCommandLineOption stats{QStringLiteral("stats"),
                             QStringLiteral("Print each question of FILE with its counts from the answer record "
                                            "as tab-separated text; exit 1 if FILE cannot be read.")};
    QCommandLineOption history{QStringLiteral("history"),
                               QStringLiteral("Print the drills of FILE from the drill history, oldest first, as "
                                              "tab-separated text.")};

    Parser() {
        parser.setApplicationDescription(
            QStringLiteral("A multiple-choice drill on quiz files (.kwz). Without options kepiro opens the "
                           "quiz file, if one is given, and runs the drill; the answer record (.hkd) is kept "
                           "beside the quiz.\n\n"
                           "Exit codes: 0 fine, 1 the quiz is rejected or has problems, 2 usage or a file "
                           "that cannot be read."));
        // "-platform offscreen" reads as one option named "platform", as the widget toolkit reads it.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version, dump, check, stats, history});
        // The widget toolkit's own options, taken from the command line by the window before the
        // drill reads it; accepted here so that they are not unknown.
        for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                 "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                                 "stylesheet", "qmljsdebugger"}) {
            QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
            QCommandLineOption option(QString::fromLatin1(name));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        parser.addPositionalArgument(QStringLiteral("FILE"),
                                     QStringLiteral("A quiz file; --check takes several. Give \"--\" before a "
                                                    "file name that begins with \"-\"."),
                                     QStringLiteral("[FILE...]"));
    }
};

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    Parser p;
    CommandLine line;
    auto error = [&line](const QString& text) {
        line.mode = CommandLine::Mode::Error;
        line.error = text;
        return line;
    };
    if (!p.parser.parse(arguments))
        return error(p.parser.errorText());
    line.files = p.parser.positionalArguments();
    if (p.parser.isSet(p.help)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (p.parser.isSet(p.version)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    if (p.parser.isSet(p.dump) + p.parser.isSet(p.check) + p.parser.isSet(p.stats) + p.parser.isSet(p.history) > 1)
        return error(QStringLiteral("--dump, --check, --stats and --history cannot be given together."));
    if (p.parser.isSet(p.dump)) {
        if (line.files.size() != 1)
            return error(QStringLiteral("--dump takes exactly one quiz file."));
        line.mode = CommandLine::Mode::Dump;
    } else if (p.parser.isSet(p.check)) {
        if (line.files.isEmpty())
            return error(QStringLiteral("--check takes one or more quiz files."));
        line.mode = CommandLine::Mode::Check;
    } else if (p.parser.isSet(p.stats) || p.parser.isSet(p.history)) {
        if (line.files.size() != 1)
            return error(QStringLiteral("%1 takes exactly one quiz file.")
                             .arg(p.parser.isSet(p.stats) ? QStringLiteral("--stats") : QStringLiteral("--history")));
        line.mode = p.parser.isSet(p.stats) ? CommandLine::Mode::Stats : CommandLine::Mode::History;
    }
    return line;
}

QString CommandLineHelp() {
    Parser p;
    // The first line names the program as it is called, not as its path happens to be spelt.
    QString text = p.parser.helpText();
    text = QStringLiteral("Usage: kepiro [options] [FILE...]") + text.mid(text.indexOf(u'\n'));
    return text + QStringLiteral("\nExamples:\n"
                                                "  kepiro kanji.kwz           drill on kanji.kwz\n"
                                                "  kepiro --check *.kwz       check quiz files before handing them out\n"
                                                "  kepiro --dump kanji.kwz    print kanji.kwz as the drill reads it\n"
                                                "  kepiro --stats kanji.kwz   print the questions of kanji.kwz with their counts\n"
                                                "  kepiro --history kanji.kwz print the drills of kanji.kwz with their scores\n");
}

QString ProgramVersion() {
    return QStringLiteral(KEPIRO_VERSION);
}
