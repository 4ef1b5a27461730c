#include "results/AnswerRecord.h"

#include "platform/core/FileIdentity.h"
#include "platform/core/FileName.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizFile.h"
#include "support/ModalHelper.h"
#include "support/QuizFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kCreate = QStringLiteral("正解率を記録するファイルを作成します");
const QString kCannotCreate = QStringLiteral("ファイルを作れませんでした");
const QString kCannotSave = QStringLiteral("正解率ファイルに保存できませんでした");

class AnswerRecord : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CKEPIRODoc doc;

    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // A quiz of `count` questions opened from `quizName` in the test folder.
    QStringList LoadFor(const QString& quizName, int count) {
        doc.SetPathName(Path(quizName));
        doc.m_nCount = count;
        MessageBoxRecorder messages;
        doc.LoadAnswerRecord();
        return messages.texts;
    }
    std::vector<std::array<int, 3>> Stats() const {
        std::vector<std::array<int, 3>> out;
        for (const AnswerStat& s : doc.m_pStats)
            out.push_back({s.m_nCorrect, s.m_nAsked, s.m_nIndex});
        return out;
    }
};

TEST_F(AnswerRecord, CreatesAZeroRecordBesideANewQuiz) {
    EXPECT_EQ(LoadFor("Kanji.kwz", 12), QStringList{kCreate});
    QByteArray expected = "'hkd12\r\n";
    for (int i = 0; i < 12; ++i)
        expected += "0/0\r\n";
    EXPECT_EQ(Read("kanji.hkd"), expected);
    EXPECT_EQ(doc.m_strRecordFile, QFile::encodeName(Path("kanji.hkd")).toStdString());
    EXPECT_EQ(Stats()[11], (std::array<int, 3>{0, 0, 11}));
}

TEST_F(AnswerRecord, LoadsStoredCountsForAQuizThatGrewOrShrank) {
    Write("q.hkd", "'hkd3\r\n2/4\r\n0/1\r\n5/5\r\n");
    EXPECT_TRUE(LoadFor("q.kwz", 5).isEmpty());
    EXPECT_EQ(Stats(),
              (std::vector<std::array<int, 3>>{{2, 4, 0}, {0, 1, 1}, {5, 5, 2}, {0, 0, 3}, {0, 0, 4}}));
    doc.m_pStats[4].m_nAsked = 1;
    MessageBoxRecorder messages;
    doc.SaveAnswerRecord();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(Read("q.hkd"), "'hkd5\r\n2/4\r\n0/1\r\n5/5\r\n0/0\r\n0/1\r\n");

    Write("q.hkd", "'hkd3 2/4 0/1\t5/5");
    EXPECT_TRUE(LoadFor("q.kwz", 2).isEmpty()) << "items split by blanks read the same";
    EXPECT_EQ(Stats(), (std::vector<std::array<int, 3>>{{2, 4, 0}, {0, 1, 1}}));
    doc.SaveAnswerRecord();
    EXPECT_EQ(Read("q.hkd"), "'hkd2\r\n2/4\r\n0/1\r\n");
}

TEST_F(AnswerRecord, OddContentGivesZeroCountsAndNeverOverruns) {
    struct {
        QByteArray content;
        bool recreated;
    } cases[] = {
        {"'hkd0\r\n", false},
        {"'hkd\r\n3/4\r\n", false},
        {"'hkd2\r\nx/4\r\n" + QByteArray(5000, '7') + "/1\r\n", false},
        {"'hkd2\r\n3/\r\n-1/2\r\n", false},
        {"'HKD2\r\n1/1\r\n1/1\r\n", true},
        {"2\r\n\r\nquestion\r\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        Write("odd.hkd", c.content);
        QStringList messages = LoadFor("odd.kwz", 2);
        EXPECT_EQ(messages, c.recreated ? QStringList{kCreate} : QStringList{})
            << c.content.left(20).constData();
        EXPECT_EQ(Stats(), (std::vector<std::array<int, 3>>{{0, 0, 0}, {0, 0, 1}}))
            << c.content.left(20).constData();
        if (c.recreated) {
            EXPECT_EQ(Read("odd.hkd"), "'hkd2\r\n0/0\r\n0/0\r\n");
        }
    }
}

TEST_F(AnswerRecord, KeepsBothNumbersOfAnEntryWithTextAfterThem) {
    const std::pair<QByteArray, std::array<int, 3>> cases[] = {
        {"3/5x", {3, 5, 0}},  {"2/4/7", {2, 4, 0}}, {"12/30\x81\x40", {12, 30, 0}},
        {"7/9.5", {7, 9, 0}}, {"-3/5x", {0, 0, 0}}, {"3/-5", {0, 0, 0}},
        {"3x/5", {0, 0, 0}},  {"/5", {0, 0, 0}},
    };
    for (const auto& [entry, stat] : cases) {
        Write("q.hkd", "'hkd2\r\n" + entry + "\r\n");
        EXPECT_TRUE(LoadFor("q.kwz", 2).isEmpty()) << entry.constData();
        EXPECT_EQ(Stats(), (std::vector<std::array<int, 3>>{stat, {0, 0, 1}})) << entry.constData();
    }
    Write("q.hkd", "'hkd2\r\n3/5x\r\n2/4/7\r\n");
    LoadFor("q.kwz", 2);
    doc.SaveAnswerRecord();
    EXPECT_EQ(Read("q.hkd"), "'hkd2\r\n3/5\r\n2/4\r\n") << "the learner's counts survive the next save";
}

TEST_F(AnswerRecord, SaveRemovesOnlyItsOwnOldTemporaryFiles) {
    Write("q.hkd", "'hkd1\r\n1/2\r\n");
    // An old temporary file of an interrupted save of ours goes; a young one may belong to a save
    // still running in another program, and everything else is the learner's.
    const QStringList ours{".q.hkd.kepiro-save-AbCdEf", ".q.hkd.kepiro-save-a1B2c3"};
    const QStringList others{"q.hkd.backup",
                             "q.hkd.202405",
                             "q.hkd.before",
                             "q.hkd.Orig01",
                             "q.hkd.bak",
                             "q.hkd.old",
                             "q.hkd.AbCdEf",
                             ".q.hkd.kepiro-save-young1",
                             ".r.hkd.kepiro-save-AbCdEf",
                             ".q.hkd.kepiro-save-AbCdE",
                             "q.kwz"};
    for (const QString& name : ours + others)
        Write(name, "x");
    const auto age = [this](const QString& name, int seconds) {
        const struct timespec times[2] = {{std::time(nullptr) - seconds, 0},
                                          {std::time(nullptr) - seconds, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(Path(name)).constData(), times, AT_SYMLINK_NOFOLLOW) ==
               0;
    };
    for (const QString& name : ours + others)
        ASSERT_TRUE(age(name, 3600)) << name.toStdString();
    ASSERT_TRUE(age(".q.hkd.kepiro-save-young1", 5));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".q.hkd.kepiro-save-Folder"));
    LoadFor("q.kwz", 1);
    MessageBoxRecorder messages;
    doc.SaveAnswerRecord();
    EXPECT_TRUE(messages.texts.isEmpty());
    QStringList expected = others + QStringList{"q.hkd", ".q.hkd.kepiro-save-Folder"};
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              expected);
}

// The quiz's folder may be shared: a link where the record belongs, or a pair note that is not the
// one this program left for this quiz, is never written through nor used. Every case drills (loads
// and saves) and checks that the file a link leads to, the record and the note keep their bytes.
TEST_F(AnswerRecord, LinksAndNotesInASharedFolderChangeNoFile) {
    const QByteArray quiz = "a quiz of two questions\n";
    const QByteArray record = "'hkd2\r\n1/2\r\n3/4\r\n";
    const QByteArray noted = "'hkd2\r\n9/9\r\n9/9\r\n";
    const QByteArray digest = QCryptographicHash::hash(quiz, QCryptographicHash::Sha256).toHex();
    const auto note = [&](const QByteArray& name, const QByteArray& body) {
        return "kepiro-pair 1\n" + name + "\n" + digest + "\n" + body;
    };
    struct Case {
        const char* name;
        bool link;       // q.hkd is a link to the user's own kept/victim
        QByteArray note; // empty: none
        bool noteUsed;   // the note is the program's own for this quiz: the record becomes its body
    };
    const Case cases[] = {
        {"link to the user's own file", true, {}, false},
        {"link and a good note", true, note("q.kwz", noted), false},
        {"note naming another quiz", false, note("other.kwz", noted), false},
        {"note naming a quiz elsewhere", false, note("../elsewhere/q.kwz", noted), false},
        {"note with an empty body", false, note("q.kwz", ""), false},
        {"note with a record of another count", false, note("q.kwz", "'hkd1\r\n9/9\r\n"), false},
        {"note with a malformed record", false, note("q.kwz", "'hkd2\r\n9/9\r\nrm -rf ~\r\n"), false},
        {"huge note", false, note("q.kwz", noted + QByteArray(8 << 20, 'x')), false},
        {"the program's own note", false, note("q.kwz", noted), true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const auto path = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
        const auto put = [&](const char* name, const QByteArray& bytes) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        const auto bytes = [&](const char* name) {
            QFile file(path(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
        };
        ASSERT_TRUE(QDir(folder.path()).mkdir("kept"));
        put("q.kwz", quiz);
        put("other.kwz", quiz);
        put("kept/victim", record);
        if (c.link)
            ASSERT_TRUE(QFile::link(path("kept/victim"), path("q.hkd")));
        else
            put("q.hkd", record);
        if (!c.note.isEmpty())
            put(".q.hkd.kepiro-pair", c.note);

        doc.SetPathName(path("q.kwz"));
        doc.m_nCount = 2;
        MessageBoxRecorder messages;
        doc.LoadAnswerRecord();
        doc.m_pStats[0].m_nAsked += 1;
        doc.SaveAnswerRecord();
        EXPECT_EQ(bytes("kept/victim"), record) << c.name;
        if (c.link) {
            EXPECT_TRUE(QFileInfo(path("q.hkd")).isSymLink()) << c.name;
            ASSERT_FALSE(messages.texts.isEmpty()) << c.name;
            EXPECT_TRUE(messages.texts.last().startsWith(kCannotSave)) << c.name;
            EXPECT_TRUE(messages.texts.join(' ').contains("symbolic link")) << c.name;
        } else if (c.noteUsed) {
            EXPECT_EQ(bytes("q.hkd"), "'hkd2\r\n9/10\r\n9/9\r\n") << c.name;
            EXPECT_EQ(bytes(".q.hkd.kepiro-pair"), "(missing)") << c.name;
            EXPECT_TRUE(messages.texts.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(bytes("q.hkd"), "'hkd2\r\n1/3\r\n3/4\r\n")
                << c.name << ": the record as it was, plus the drill";
            EXPECT_EQ(bytes(".q.hkd.kepiro-pair"), c.note) << c.name << ": the note is left alone";
            ASSERT_FALSE(messages.texts.isEmpty()) << c.name;
            EXPECT_TRUE(messages.texts.first().contains(".q.hkd.kepiro-pair")) << c.name;
        }
    }
}

// A drill's end adds its answers to the record as it is then, on the questions it asked wherever
// they stand now: another program may have saved the record, or edited the quiz, meanwhile.
TEST_F(AnswerRecord, ADrillsAnswersGoToItsQuestionsWhateverChangedMeanwhile) {
    struct Case {
        const char* name;
        QStringList quizAfter;  // the quiz on disk when the drill ends
        QByteArray recordAfter; // the record another program left meanwhile
        QByteArray expected;
        bool told; // the learner hears that the quiz changed
    };
    const QStringList quiz{"生憎", "時計", "尊敬語"};
    const Case cases[] = {
        {"nothing changed", quiz, "'hkd3\r\n1/2\r\n3/4\r\n5/6\r\n", "'hkd3\r\n2/3\r\n3/5\r\n5/6\r\n", false},
        {"another drill ended meanwhile", quiz, "'hkd3\r\n2/3\r\n3/4\r\n6/7\r\n",
         "'hkd3\r\n3/4\r\n3/5\r\n6/7\r\n", false},
        {"the first question deleted",
         {"時計", "尊敬語"},
         "'hkd2\r\n3/4\r\n5/6\r\n",
         "'hkd2\r\n3/5\r\n5/6\r\n",
         true},
        {"the questions reordered",
         {"尊敬語", "時計", "生憎"},
         "'hkd3\r\n5/6\r\n3/4\r\n1/2\r\n",
         "'hkd3\r\n5/6\r\n3/5\r\n2/3\r\n",
         true},
        {"the asked questions edited",
         {"あいにく", "とけい", "尊敬語"},
         "'hkd3\r\n0/0\r\n0/0\r\n5/6\r\n",
         "'hkd3\r\n0/0\r\n0/0\r\n5/6\r\n",
         true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = WriteQuiz(folder, "q.kwz", quiz);
        QFile record(folder.filePath("q.hkd"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("'hkd3\r\n1/2\r\n3/4\r\n5/6\r\n");
        record.close();
        CKEPIRODoc drill;
        drill.SetPathName(path);
        drill.m_quizIdentity = IdentityOf(QFile::encodeName(path));
        ASSERT_TRUE(ReadQuizQuestions(path, drill.m_pQuestions));
        drill.m_nCount = 3;
        drill.LoadAnswerRecord();
        // Asked 生憎 (right) and 時計 (wrong).
        ++drill.m_pStats[0].m_nAsked;
        ++drill.m_pStats[0].m_nCorrect;
        ++drill.m_pStats[1].m_nAsked;
        // Another program rewrites the quiz and its record (a new file, as every save makes).
        QTemporaryDir scratch;
        QFile::remove(path);
        QFile::copy(WriteQuiz(scratch, "q.kwz", c.quizAfter), path);
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(c.recordAfter);
        record.close();
        MessageBoxRecorder messages;
        drill.SaveAnswerRecord();
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        EXPECT_EQ(record.readAll(), c.expected) << c.name;
        record.close();
        EXPECT_EQ(messages.texts.size(), c.told ? 1 : 0) << c.name;
    }
}

TEST_F(AnswerRecord, NamesTheRecordBesideTheQuizAndNeverAfterIt) {
    const std::pair<const char*, const char*> names[] = {
        {"Test.KWZ", "test.hkd"},
        {"a.kwz.kwz", "a.hkd.hkd"},
        {"quiz.txt", "quiz.txt.hkd"},
        {"Kanji", "kanji.hkd"},
        // The name is the file system's UTF-8: only ASCII letters change, after any characters.
        {"テストA.KWZ", "テストa.hkd"},
        {"漢字Quiz.KWZ", "漢字quiz.hkd"},
        {"かなAB.KWZ", "かなab.hkd"},
        {"ＡＢＣ.KWZ", "ＡＢＣ.hkd"},
    };
    for (const auto& [quiz, record] : names) {
        LoadFor(QString::fromUtf8(quiz), 1);
        EXPECT_EQ(doc.m_strRecordFile, QFile::encodeName(Path(QString::fromUtf8(record))).toStdString())
            << quiz;
    }
    // A quiz named in Shift-JIS bytes ("テスト", whose second bytes are "e", "X" and "g") has its
    // record named from the same bytes, relative names too.
    const QByteArray folder = QFile::encodeName(dir.path());
    EXPECT_EQ(AnswerRecordFileName(FileNameFromBytes(folder + "/\x83\x65\x83\x58\x83\x67.KWZ")),
              folder.toStdString() + "/\x83\x65\x83\x58\x83\x67.hkd");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(AnswerRecordFileName(FileNameFromBytes("\x83\x65\x83\x58\x83\x67.kwz")),
              QFile::encodeName(QDir::currentPath()).toStdString() + "/\x83\x65\x83\x58\x83\x67.hkd");
    QDir::setCurrent(current);

    // Two quizzes whose names differ only in case each keep their own counts: the one not in lower
    // case gets a record of its exact case; a quiz alone under its name keeps its lower-case record.
    QTemporaryDir cased;
    for (const char* name : {"Test.kwz", "test.kwz", "Solo.KWZ"})
        QFile(cased.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(AnswerRecordFileName(cased.filePath("Test.kwz")),
              QFile::encodeName(cased.filePath("Test.hkd")).toStdString());
    EXPECT_EQ(AnswerRecordFileName(cased.filePath("test.kwz")),
              QFile::encodeName(cased.filePath("test.hkd")).toStdString());
    EXPECT_EQ(AnswerRecordFileName(cased.filePath("Solo.KWZ")),
              QFile::encodeName(cased.filePath("solo.hkd")).toStdString());

    // After a new-document command the record stays the loaded quiz's own.
    doc.OnNewDocument();
    LoadFor("ignored", 1);
    doc.OnNewDocument();
    doc.LoadAnswerRecord();
    EXPECT_EQ(doc.m_strRecordFile, QFile::encodeName(Path("ignored.hkd")).toStdString());
}

TEST_F(AnswerRecord, ReportsFilesItCannotWriteAndKeepsTheOldOne) {
    // A folder that does not exist: nothing can be created there, the counters start at zero.
    doc.SetPathName(Path("missing/q.kwz"));
    doc.m_nCount = 2;
    {
        MessageBoxRecorder messages;
        doc.LoadAnswerRecord();
        EXPECT_EQ(messages.texts,
                  (QStringList{kCreate, kCannotCreate + QStringLiteral("（No such file or directory）")}));
    }
    EXPECT_EQ(Stats(), (std::vector<std::array<int, 3>>{{0, 0, 0}, {0, 0, 1}}));

    // A record whose place is taken by a folder cannot be replaced: the save says so.
    Write("q.hkd", "'hkd1\r\n1/2\r\n");
    LoadFor("q.kwz", 1);
    ASSERT_TRUE(QFile::remove(Path("q.hkd")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("q.hkd"));
    MessageBoxRecorder messages;
    doc.SaveAnswerRecord();
    EXPECT_EQ(messages.texts, QStringList{kCannotSave + QStringLiteral("（it is not a regular file）")});
    EXPECT_EQ(Stats()[0], (std::array<int, 3>{1, 2, 0})) << "the counters stay in memory";
}

} // namespace
