/*
 * Runs the built program beside this test as a separate process, with no display, and checks each
 * command-line mode by exit code, standard output and standard error. The modes covered are
 * --dump, --check, --stats, --history, --answers, --export, --import, --help and --version. Exit
 * code 0 is success. Exit code 1 is a file that is no quiz, or a table with problems. Exit code 2
 * is a usage error, or a file that cannot be read or written. Inputs are written into temporary
 * folders or taken from the source tree's samples and test data.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace std::string_literals;

struct Outcome {
    int exitCode;
    QByteArray out, err;
};

// Runs the real kepiro program beside this test, with no display at all.
Outcome RunKepiro(const QStringList& arguments, const QString& outputFile = {}) {
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/kepiro", arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Returns the full path, ready to pass as an argument. The file is closed when QFile goes out of
// scope.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

TEST(CommandLine, DumpPrintsTheQuestionSetAsJson) {
    QTemporaryDir dir;
    // A quiz of two questions: a plain-form one whose first line is the code page 932 bytes for
    // 日本, and a v1.1 header-form one whose text holds quotes and a backslash.
    const QString quiz = WriteFile(dir, "q.kwz",
                                   "2\r\n\r\n\x93\xfa\x96\x7b\r\n\r\n\r\n\r\nA\r\nB\r\n\r\n\r\nE1\r\nE2\r\n"
                                   "v1.1:1:1:0:1\r\n\"quoted\"\\\r\n\x81\x7e\r\n\r\n");
    Outcome result = RunKepiro({"--dump", quiz});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QJsonObject root = QJsonDocument::fromJson(result.out).object();
    EXPECT_EQ(root["count"].toInt(), 2);
    const QJsonArray questions = root["questions"].toArray();
    ASSERT_EQ(questions.size(), 2);
    const QJsonObject first = questions[0].toObject();
    EXPECT_EQ(first["number"].toInt(), 0);
    EXPECT_EQ(first["answers"].toInt(), 1);
    // The blank lines that follow the text's first line in the file are kept as newlines.
    EXPECT_EQ(first["text"].toString(), QStringLiteral("日本\n\n\n\n"));
    EXPECT_EQ(first["choices"].toArray(), (QJsonArray{"A", "B", "", "", ""}));
    EXPECT_EQ(first["explanation"].toString(), "E1\nE2");
    const QJsonObject second = questions[1].toObject();
    EXPECT_EQ(second["text"].toString(), "\"quoted\"\\\n");
    EXPECT_EQ(second["choices"].toArray(),
              (QJsonArray{QStringLiteral("×"), QStringLiteral("○"), "", "", ""}));
    EXPECT_FALSE(QFile::exists(dir.filePath("q.hkd"))) << "dumping never writes a record file";
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The JSON is written question by question in the very bytes of a compact QJsonDocument of the
// whole set: key order, escapes and all.
TEST(CommandLine, DumpWritesTheBytesOfACompactJsonDocument) {
    const QString data = QStringLiteral(TEST_SOURCE_DIR "/data/");
    // The three-question example quiz, against the output the program gave when it built the
    // whole document first.
    Outcome result = RunKepiro({"--dump", data + "example.kwz"});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    // The byte-for-byte comparison with a stored dump pins key order, spacing and escapes.
    EXPECT_EQ(result.out, ReadFile(data + "example.dump.json"));

    QTemporaryDir dir;
    // Everything the writer escapes, NUL and DEL, a lone CR, undecodable bytes and half-width kana.
    const QString awkward = WriteFile(dir, "awkward.kwz",
                                      QByteArray("1\r\nv1.1:2:2:1:1\r\n\"q\" \\ /\t\x01\x1f\x7f\r\n") +
                                          QByteArray("a\0b\rc\x85\x40\xb1\x82\r\n", 11) +
                                          "\b\f\r\n\r\n\x81\x9b\r\n\x81\x7e\r\n\x93\xfa\\\r\n");
    const QString sample = QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz");
    for (const QString& quiz : {awkward, sample}) {
        result = RunKepiro({"--dump", quiz});
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        const QJsonDocument json = QJsonDocument::fromJson(result.out);
        ASSERT_TRUE(json.isObject()) << quiz.toStdString();
        // Re-serialising the parsed document compactly and adding a newline must give back exactly
        // the program's bytes. QJsonObject orders keys alphabetically, so the program's output
        // must follow that order.
        EXPECT_EQ(result.out, json.toJson(QJsonDocument::Compact) + "\n") << quiz.toStdString();
        EXPECT_EQ(json["questions"].toArray().size(), json["count"].toInt());
    }
    const QJsonObject question =
        QJsonDocument::fromJson(RunKepiro({"--dump", awkward}).out)["questions"][0].toObject();
    // Traced through the bytes: 85 40 is an undefined pair and becomes U+FFFD, B1 is half-width
    // katakana U+FF71, and the lone lead byte 82 before the CR becomes U+FFFD. The lone CR after b
    // stays.
    EXPECT_EQ(question["text"].toString(), QStringLiteral("\"q\" \\ /\t\x01\x1f\x7f\n") +
                                               QString::fromStdU16String(u"a\0b\rc\uFFFD\uFF71\uFFFD\n"s));
    EXPECT_EQ(question["choices"].toArray(), (QJsonArray{"\b\f", QStringLiteral("○×"), "", "", ""}));
    EXPECT_EQ(question["explanation"].toString(), QStringLiteral("日\\\n"));
}

TEST(CommandLine, DumpAndCheckExitCodes) {
    QTemporaryDir dir;
    // A count line followed by something that is no question record makes the whole file no quiz.
    // The result is exit code 1, the message on standard error, and nothing on standard output.
    const QString rejected = WriteFile(dir, "bad.kwz", "1\r\nnot a record\r\n");
    Outcome result = RunKepiro({"--dump", rejected});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains(QStringLiteral("kwzファイルじゃありません").toUtf8()));

    result = RunKepiro({"--dump", dir.filePath("missing.kwz")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains("missing.kwz"));

    // Output that cannot be written is a failure, not a dump.
    if (QFile::exists("/dev/full")) {
        // /dev/full opens normally but fails every write, so the dump fails only when it writes.
        result = RunKepiro({"--dump", QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz")}, "/dev/full");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains("cannot write")) << result.err.constData();
    }

    const QString sample = QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz");
    result = RunKepiro({"--check", sample});
    EXPECT_EQ(result.exitCode, 0) << result.out.constData();
    // With several files, one rejected file makes --check exit 1 even though the other file
    // passes.
    result = RunKepiro({"--check", sample, rejected});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(RunKepiro({"--help"}).exitCode, 0);
}

} // namespace

TEST(CommandLine, VersionHelpAndUsageErrors) {
    Outcome result = RunKepiro({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QByteArray("kepiro " KEPIRO_VERSION "\n"));

    result = RunKepiro({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* text : {"Usage: kepiro", "--dump", "--check", "--version", "Exit codes"})
        EXPECT_TRUE(result.out.contains(text)) << text;

    const struct {
        QStringList arguments;
        const char* message;
    } usage[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"--dump"}, "--dump takes exactly one"},
        {{"--dump", "a.kwz", "b.kwz"}, "--dump takes exactly one"},
        {{"--check"}, "--check takes one or more"},
        {{"--check", "--dump", "a.kwz"}, "cannot be given together"},
    };
    // Every usage error gives exit code 2 and its message on standard error, and prints nothing on
    // standard output.
    for (const auto& c : usage) {
        result = RunKepiro(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST(CommandLine, FileNamedLikeAnOptionAfterDoubleDash) {
    QTemporaryDir dir;
    WriteFile(dir, "-odd.kwz", "1\r\n\r\nQ\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE\r\n\r\n");
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // "--" ends option parsing, so "-odd.kwz" is taken as a file. The working directory is the
    // temporary folder, so the relative name resolves there.
    process.start(QCoreApplication::applicationDirPath() + "/kepiro", {"--check", "--", "-odd.kwz"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().constData();
}

// Anything but a regular file is refused at once in every command-line mode: nothing waits on a
// pipe or reads a device without end.
TEST(CommandLine, PipesDevicesAndFoldersAreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.kwz");
    // Opening a named pipe for reading blocks until a writer appears. The test would hang if a
    // mode opened it before checking what kind of file it is.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.kwz"));
    for (const QString& path :
         {pipe, QString("/dev/zero"), QString("/dev/urandom"), dir.filePath("folder.kwz")}) {
        for (const char* mode : {"--check", "--dump"}) {
            Outcome result = RunKepiro({mode, path});
            EXPECT_EQ(result.exitCode, 2) << mode << " " << path.toStdString();
            // The path may be named on either stream, so both are searched together.
            EXPECT_TRUE((result.out + result.err).contains(path.toUtf8()))
                << mode << " " << path.toStdString();
        }
    }
}

TEST(CommandLine, SampleQuizIsMadeFromItsTable) {
    // "-o -" sends the written quiz to standard output. It must match the checked-in sample quiz
    // byte for byte.
    Outcome result = RunKepiro({"--import", PROJECT_SOURCE_DIR "/samples/sample.csv", "-o", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    QFile sample(PROJECT_SOURCE_DIR "/samples/sample.kwz");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.out, sample.readAll()) << "run scripts/make-sample after changing samples/sample.csv";
}

// Export then import gives the same questions; a plain-form explanation gains its final line break.
TEST(CommandLine, ExportThenImportKeepsEveryQuestion) {
    QTemporaryDir dir;
    // Its second question's text holds a comma, double quotes and a tab, which must survive every
    // table format.
    const QString plain =
        WriteFile(dir, "plain.kwz",
                  "2\r\n\r\nQ1\r\n\r\n\r\n\r\nA\r\nB\r\nC\r\nD\r\nE1\r\nE2\r\n"
                  "v1.1:2:1:1:1\r\nline, with \"quotes\"\r\n\tindented\r\n\x81\x9B\r\n\r\n\x93\xFA\r\n");
    for (const QString& quiz : {plain, QString(PROJECT_SOURCE_DIR "/samples/sample.kwz")}) {
        // Only the extension differs between these four runs, so the extension alone selects the
        // table format.
        for (const char* table : {"table.csv", "table.tsv", "table.xlsx", "table.ods"}) {
            const QString tablePath = dir.filePath(table);
            const QString back = dir.filePath("back.kwz");
            ASSERT_EQ(RunKepiro({"--export", quiz, "-o", tablePath}).exitCode, 0);
            const Outcome imported = RunKepiro({"--import", tablePath, "-o", back});
            ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
            const QJsonArray before =
                QJsonDocument::fromJson(RunKepiro({"--dump", quiz}).out)["questions"].toArray();
            const QJsonArray after =
                QJsonDocument::fromJson(RunKepiro({"--dump", back}).out)["questions"].toArray();
            ASSERT_EQ(before.size(), after.size());
            for (qsizetype i = 0; i < before.size(); ++i) {
                QJsonObject expected = before[i].toObject();
                const QString explanation = expected["explanation"].toString();
                // For example, the plain question's explanation "E1\nE2" comes back as "E1\nE2\n",
                // so the expected object gains that newline before the comparison.
                if (!explanation.endsWith(u'\n'))
                    expected["explanation"] = explanation + u'\n';
                // QJsonObject equality compares every key, including number, answers, text,
                // choices and explanation.
                EXPECT_EQ(after[i].toObject(), expected) << quiz.toStdString() << " " << table << " " << i;
            }
        }
    }
    // A spreadsheet file gives back the very bytes of a quiz in the header form.
    for (const char* table : {"sample.xlsx", "sample.ods"}) {
        const QString tablePath = dir.filePath(table);
        ASSERT_EQ(RunKepiro({"--export", PROJECT_SOURCE_DIR "/samples/sample.kwz", "-o", tablePath}).exitCode,
                  0);
        const Outcome back = RunKepiro({"--import", tablePath, "-o", "-"});
        ASSERT_EQ(back.exitCode, 0) << back.err.constData();
        QFile sample(PROJECT_SOURCE_DIR "/samples/sample.kwz");
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.out, sample.readAll()) << table;
    }
    // So does the sample's own spreadsheet file.
    const Outcome fromSample = RunKepiro({"--import", PROJECT_SOURCE_DIR "/samples/sample.xlsx", "-o", "-"});
    ASSERT_EQ(fromSample.exitCode, 0) << fromSample.err.constData();
    QFile sample(PROJECT_SOURCE_DIR "/samples/sample.kwz");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromSample.out, sample.readAll())
        << "run scripts/make-sample after changing samples/sample.csv";

    const Outcome toStandardOutput = RunKepiro({"--export", plain, "-o", "-"});
    EXPECT_EQ(toStandardOutput.exitCode, 0);
    // CSV written to standard output begins with the UTF-8 byte order mark EF BB BF, followed by
    // the quoted header.
    EXPECT_TRUE(toStandardOutput.out.startsWith("\xEF\xBB\xBF\"問題\",\"正解数\""));
}

TEST(CommandLine, ImportWithProblemsWritesNothing) {
    QTemporaryDir dir;
    // Row 2 asks for 3 correct answers but has one choice. Row 3 has an empty first choice. Both
    // problems are reported, and the existing quiz file is left as it was.
    const QString table = WriteFile(dir, "bad.csv", "問題,正解数,選択肢1\r\nq,3,a\r\nq,1,\r\n");
    const QString quiz = WriteFile(dir, "quiz.kwz", "kept");
    const Outcome result = RunKepiro({"--import", table, "-o", quiz});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("bad.csv: row 2, column B:")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("bad.csv: row 3, column C:")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("2 problems; nothing was written"));
    QFile kept(quiz);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    // Only bad.csv and quiz.kwz are in the folder, so no partly written output remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";

    // Neither command writes over the file it reads.
    const QString sample = WriteFile(dir, "sample.kwz", "1\r\nv1.1:1:1:0:1\r\nQ\r\nA\r\n\r\n");
    // The output is spelled "./sample.kwz", yet it is still recognised as the file being read and
    // refused with exit code 2.
    Outcome same = RunKepiro({"--export", sample, "-o", dir.filePath("./sample.kwz")});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_TRUE(same.err.contains("is the file being read")) << same.err.constData();
    EXPECT_EQ(RunKepiro({"--import", table, "-o", table}).exitCode, 2);
    QFile unchanged(sample);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), "1\r\nv1.1:1:1:0:1\r\nQ\r\nA\r\n\r\n");

    // A spreadsheet file with problems names its sheet; one that is no spreadsheet is exit 1 too.
    const QString notASheet = WriteFile(dir, "bad.xlsx", "問題,正解数\r\n");
    const Outcome sheet = RunKepiro({"--import", notASheet, "-o", quiz});
    EXPECT_EQ(sheet.exitCode, 1);
    EXPECT_TRUE(sheet.err.startsWith(notASheet.toUtf8() + ": the file is no spreadsheet"))
        << sheet.err.constData();
    const Outcome formula =
        RunKepiro({"--import", PROJECT_SOURCE_DIR "/tests/tables/data/openpyxl-formula.xlsx", "-o", quiz});
    EXPECT_EQ(formula.exitCode, 1);
    EXPECT_TRUE(formula.err.contains("openpyxl-formula.xlsx: sheet Sheet, row 2, column C: "))
        << formula.err.constData();
    // The file is reopened so the check reads its current contents after both failed imports.
    kept.close();
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    kept.close();

    // "-o" is required by --import and refused by --dump. A missing table is a read failure, so it
    // gives 2, not 1.
    EXPECT_EQ(RunKepiro({"--import", table}).exitCode, 2) << "-o is needed";
    EXPECT_EQ(RunKepiro({"--dump", table, "-o", quiz}).exitCode, 2) << "-o is for tables only";
    EXPECT_EQ(RunKepiro({"--import", dir.filePath("missing.csv"), "-o", quiz}).exitCode, 2);
}

// Every mode gives 2, with the system's reason, for a file that cannot be read, and 1 for a file
// that is no quiz (or no table).
TEST(CommandLine, EveryModeTellsAFileThatCannotBeReadFromOneThatIsNoQuiz) {
    QTemporaryDir dir;
    const QString rejected = WriteFile(dir, "bad.kwz", "1\r\nnot a record\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.kwz"));
    const struct {
        QString file;
        int code;
        const char* reason;
    } files[] = {
        {dir.filePath("missing.kwz"), 2, "No such file or directory"},
        {dir.filePath("folder.kwz"), 2, "it is a folder"},
        // A regular file whose reading fails.
        {"/proc/self/mem", 2, "Input/output error"},
        {rejected, 1, nullptr},
    };
    const QString out = dir.filePath("out.csv");
    // Four files times five modes give twenty runs. Each run must give the file's code, and for
    // the unreadable files exactly one line: the program's name, "cannot read", the path and the
    // system's reason. Reading /proc/self/mem from its start fails with an input/output error.
    for (const auto& f : files) {
        for (const QStringList& arguments :
             {QStringList{"--check", f.file}, QStringList{"--dump", f.file}, QStringList{"--stats", f.file},
              QStringList{"--export", f.file, "-o", out}, QStringList{"--import", f.file, "-o", out}}) {
            const QString what = arguments.join(' ');
            const Outcome result = RunKepiro(arguments);
            EXPECT_EQ(result.exitCode, f.code) << what.toStdString() << "\n" << result.err.constData();
            if (f.reason) {
                EXPECT_EQ(QString::fromUtf8(result.err).trimmed(),
                          QStringLiteral("kepiro: cannot read %1: %2").arg(f.file, QLatin1String(f.reason)))
                    << what.toStdString();
            }
        }
    }
    // No mode created the output file, whether the input could not be read or was no quiz.
    EXPECT_FALSE(QFile::exists(out));
}

// Standard output that cannot take what a mode prints is exit code 2, with the reason.
TEST(CommandLine, OutputThatCannotBeWrittenIsExitTwoWithTheReason) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir dir;
    // Set in this test's own environment, so RunKepiro's copy of the system environment passes it
    // on. --history then keeps its data in the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const QString sample = QStringLiteral(PROJECT_SOURCE_DIR "/samples/sample.kwz");
    for (const QStringList& arguments :
         {QStringList{"--check", sample}, QStringList{"--stats", sample}, QStringList{"--history", sample},
          QStringList{"--answers", sample}, QStringList{"--dump", sample}, QStringList{"--help"},
          QStringList{"--version"}}) {
        const Outcome result = RunKepiro(arguments, "/dev/full");
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        // Both the program's "cannot write" and the system's text for ENOSPC must appear.
        EXPECT_TRUE(result.err.contains("cannot write") && result.err.contains("No space left on device"))
            << arguments.join(' ').toStdString() << ": " << result.err.constData();
    }
}

// A quiz whose name is in Shift-JIS bytes opens by those bytes in every mode; messages show the
// bytes that are not UTF-8 as U+FFFD.
TEST(CommandLine, QuizWithAShiftJisNameOpensByItsBytes) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    auto write = [&](const QByteArray& name, const QByteArray& bytes) {
        // The name is written as raw bytes with fopen. QFile would convert a QString name through
        // the locale's encoding.
        std::FILE* file = std::fopen((folder + "/" + name).constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
        std::fclose(file);
    };
    write("\x83\x65\x83\x58\x83\x67.kwz", "1\r\nv1.1:1:1:0:1\r\nQ\r\n\x81\x9B\r\n\r\n"); // テスト.kwz
    write("\x83\x65\x83\x58\x83\x67.csv", "question,answers,choice1\r\nQ,1,\xE2\x97\x8B\r\n");
    // The shell hands kepiro the bytes: QProcess would pass the name as UTF-8 text.
    auto run = [&](const QString& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // The shell builds N from octal escapes 203 145 203 130 203 147, which are the bytes 83 65
        // 83 58 83 67 used above. "$0" is the program path given after the script, and exec makes
        // the shell's exit code the program's own.
        process.start("/bin/sh",
                      {"-c", "N=$(printf '\\203\\145\\203\\130\\203\\147'); exec \"$0\" " + arguments,
                       QCoreApplication::applicationDirPath() + "/kepiro"});
        EXPECT_TRUE(process.waitForFinished(30000));
        return Outcome{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    };
    // Each byte that is not UTF-8 becomes EF BF BD, the UTF-8 form of U+FFFD. The ASCII bytes 65,
    // 58 and 67 show as e, X and g.
    const QByteArray shown = "\xEF\xBF\xBD"
                             "e\xEF\xBF\xBD"
                             "X\xEF\xBF\xBD"
                             "g";
    Outcome result = run("--check \"$N.kwz\"");
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.out, shown + ".kwz: OK, 1 question (0 plain form, 1 header form), Shift-JIS\n");
    for (const char* arguments : {"--dump \"$N.kwz\"", "--stats \"$N.kwz\"", "--export \"$N.kwz\" -o out.csv",
                                  "--import \"$N.csv\" -o out.kwz"}) {
        result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.err.constData();
    }
    // A name that does not exist is shown, not lost.
    result = run("--check \"$N.missing\"");
    EXPECT_EQ(result.exitCode, 2);
    // The name that does not exist appears in the message with its non-UTF-8 bytes replaced, not
    // dropped.
    EXPECT_EQ(result.err, "kepiro: cannot read " + shown + ".missing: No such file or directory\n");
}
