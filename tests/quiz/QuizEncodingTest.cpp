/*
 * Tests the quiz encoding helpers. DetectQuizEncoding judges a whole byte string, and Utf8Scanner,
 * fed one byte at a time, must reach the same result. FindUtf8Fault gives the kind and offset of
 * the first fault in a file meant as UTF-8, and Utf8ToCp932 converts text while recording what it
 * cannot hold. A UTF-8 copy of the sample, loaded through OpenQuizLines into CKEPIRODoc, must give
 * the same questions as the Shift-JIS original.
 */
#include "quiz/QuizEncoding.h"

#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "support/ModalHelper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the file as raw bytes; when it cannot be opened, the failure names the path and an empty
// string is returned.
std::string ReadAll(const char* path) {
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll().toStdString();
}

// Text that is ambiguous, such as pure ASCII or an empty string, is taken as Shift-JIS, as are a
// truncated final character, an overlong form and a surrogate. A byte-order mark always gives
// UTF-8, even when bytes after it are not UTF-8.
TEST(QuizEncoding, DecidesTheWholeFileFromItsBytes) {
    const struct {
        const char* name;
        std::string bytes;
        QuizEncoding expected;
    } cases[] = {
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "1\r\n",
         QuizEncoding::Utf8},
        {"byte-order mark, then bytes that are no UTF-8", "\xEF\xBB\xBF\x82\xA0", QuizEncoding::Utf8},
        {"UTF-8 Japanese without a mark", "\xE6\x97\xA5\xE6\x9C\xAC\r\n", QuizEncoding::Utf8},
        {"pure ASCII reads the same either way", "1\r\n\r\nabc\r\n", QuizEncoding::ShiftJis},
        {"empty", "", QuizEncoding::ShiftJis},
        {"Shift-JIS hiragana", "\x82\xA0\x82\xA2", QuizEncoding::ShiftJis},
        {"Shift-JIS kanji", "\x93\xFA\x96\x7B\x8C\xEA", QuizEncoding::ShiftJis},
        {"Shift-JIS kanji with a lead byte from 0xE0", "\xE0\x40\x8C\xEA", QuizEncoding::ShiftJis},
        {"half-width kana", "\xB1\xB2\xB3", QuizEncoding::ShiftJis},
        {"UTF-8 cut inside its last character", "\xE6\x97\xA5\xE6\x9C", QuizEncoding::ShiftJis},
        {"overlong slash", "\xC0\xAF", QuizEncoding::ShiftJis},
        {"surrogate", "\xED\xA0\x80", QuizEncoding::ShiftJis},
        {"UTF-8 then one Shift-JIS character", "\xE6\x97\xA5\x82\xA0", QuizEncoding::ShiftJis},
        {"four-byte character", "\xF0\xA0\xAE\xB7", QuizEncoding::Utf8},
        // "ﾈｺ" (C8 BA) after ASCII is also one two-byte UTF-8 character: it stays Shift-JIS.
        {"ASCII and pairs of half-width kana", "1\r\n\xC8\xBA\r\n\xC3\xA1\xDF\xBF", QuizEncoding::ShiftJis},
        // "Ж" (D0 96): its second byte is below the kana.
        {"two-byte UTF-8 no kana pair can be", "\xD0\x96", QuizEncoding::Utf8},
        {"a kana pair, then a character no kana pair can be", "\xC8\xBA\xD0\x96", QuizEncoding::Utf8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectQuizEncoding(c.bytes), c.expected) << c.name;
        // The same decision piece by piece, a sequence split between pieces included.
        Utf8Scanner scanner;
        // With one-byte pieces every multibyte sequence is split between Feed calls, so the
        // scanner must carry a partial sequence from one call to the next.
        for (char byte : c.bytes)
            scanner.Feed(std::string_view(&byte, 1));
        EXPECT_EQ(scanner.Result(), c.expected) << c.name << " (byte by byte)";
    }
    EXPECT_EQ(DetectQuizEncoding(ReadAll(PROJECT_SOURCE_DIR "/samples/sample.kwz")), QuizEncoding::ShiftJis);
}

// What went wrong in a file meant as UTF-8, for the checker's and the import's messages.
TEST(QuizEncoding, FindsTheFirstByteOfAUtf8FileThatIsNotUtf8) {
    using Kind = Utf8Fault::Kind;
    const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC"; // 日本 in UTF-8
    const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語 in Shift-JIS
    const struct {
        const char* name;
        std::string bytes;
        Kind kind;
        std::size_t offset;
    } cases[] = {
        {"UTF-8", nihon, Kind::None, 0},
        {"Shift-JIS", sjis + "\r\n" + sjis, Kind::None, 0},
        {"UTF-8 with one Latin-1 byte", nihon + "caf\xE9," + nihon, Kind::StrayBytes, 9},
        {"UTF-8 with one Shift-JIS character", "\xEF\xBB\xBF" + nihon + nihon + "\x82\xA0", Kind::StrayBytes,
         15},
        {"mark, then Shift-JIS", "\xEF\xBB\xBF" + sjis, Kind::MarkButNotUtf8, 3},
        {"Shift-JIS with one UTF-8-looking character", "\xE3\x81\x82" + sjis + sjis, Kind::None, 0},
    };
    for (const auto& c : cases) {
        const Utf8Fault fault = FindUtf8Fault(c.bytes);
        EXPECT_EQ(fault.kind, c.kind) << c.name;
        if (c.kind != Kind::None) {
            // The offset is only compared when a fault is expected.
            EXPECT_EQ(fault.nOffset, c.offset) << c.name;
        }
    }
}

// Unmappable characters all become the same two-byte replacement.
TEST(QuizEncoding, ConvertsUtf8ToCodePage932WithAMarkForWhatItCannotHold) {
    std::vector<std::size_t> unmappable;
    // "日本" and a wave dash as Linux editors write it; then 𠮷 and an emoji.
    EXPECT_EQ(Utf8ToCp932("\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x9C", &unmappable), "\x93\xFA\x96\x7B\x81\x60");
    EXPECT_TRUE(unmappable.empty());
    EXPECT_EQ(Utf8ToCp932("a\xF0\xA0\xAE\xB7"
                          "b\xF0\x9F\x98\x80",
                          &unmappable),
              "a\x81\xAC"
              "b\x81\xAC");
    // Offsets are in the input: "a" is byte 0 and 𠮷 starts at 1 and ends at 4; "b" is byte 5, so
    // the emoji starts at 6. In the output they would be 1 and 4.
    EXPECT_EQ(unmappable, (std::vector<std::size_t>{1, 6}));
}

// A UTF-8 quiz reads into the same question set as its code page 932 original.
TEST(QuizEncoding, Utf8QuizReadsLikeItsShiftJisOriginal) {
    const std::string sjis = ReadAll(PROJECT_SOURCE_DIR "/samples/sample.kwz");
    const QByteArray utf8 = FromCp932(sjis).toUtf8();
    QTemporaryDir dir;
    // Writes bytes to the same q.kwz, truncating it each time, and loads it into a new document.
    // The WhenModal callback presses Return on the widget it is handed.
    auto read = [&](const QByteArray& bytes) {
        WhenModal([](QWidget* setup) { QTest::keyClick(setup, Qt::Key_Return); });
        QFile file(dir.filePath("q.kwz"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Opened again in binary mode because OpenQuizLines takes a FILE*. The result is
        // dereferenced with no null check.
        std::FILE* handle = std::fopen(QFile::encodeName(file.fileName()).constData(), "rb");
        auto doc = std::make_unique<CKEPIRODoc>();
        doc->LoadQuestionSet(*OpenQuizLines(handle));
        std::fclose(handle);
        return doc;
    };
    const auto original = read(QByteArray::fromStdString(sjis));
    ASSERT_EQ(original->m_bLoaded, 1);
    // The UTF-8 copy is loaded both without and with a byte-order mark.
    for (const QByteArray& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
        const auto converted = read(bytes);
        ASSERT_EQ(converted->m_bLoaded, 1);
        ASSERT_EQ(converted->m_nCount, original->m_nCount);
        for (int i = 0; i < original->m_nCount; ++i) {
            const QuizQuestion& a = original->m_pQuestions[static_cast<std::size_t>(i)];
            const QuizQuestion& b = converted->m_pQuestions[static_cast<std::size_t>(i)];
            EXPECT_EQ(a.m_strText, b.m_strText) << i;
            EXPECT_EQ(a.m_strExplanation, b.m_strExplanation) << i;
            EXPECT_EQ(a.m_nAnswers, b.m_nAnswers) << i;
            // All five choice slots are compared, including empty ones.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(a.m_strChoice[k], b.m_strChoice[k]) << i << ":" << k;
        }
    }
    // A character outside code page 932 shows as the mark.
    const auto marked = read("\xEF\xBB\xBF"
                             "1\r\nv1.1:1:1:0:1\r\n\xF0\x9F\x98\x80?\r\n\xE2\x97\x8B\r\n\r\n");
    ASSERT_EQ(marked->m_bLoaded, 1);
    // The emoji becomes the replacement bytes, and the stored question line ends in LF rather than
    // CRLF.
    EXPECT_EQ(marked->m_pQuestions[0].m_strText, "\x81\xAC?\n");
    EXPECT_EQ(marked->m_pQuestions[0].m_strChoice[1], "\x81\x7E") << "the true/false mark is completed";
}

} // namespace
