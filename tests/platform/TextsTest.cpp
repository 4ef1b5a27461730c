#include "platform/core/Texts.h"

#include "platform/core/FileName.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// The Microsoft mapping of code page 932, where it differs from plain JIS, and what becomes of bytes
// that are not text.
const DecodeCase kDecodeCases[] = {
    {"ascii", "A~\\", u"A~\\"},
    {"hiragana", "\x82\xA0", u"\u3042"},
    {"wave_dash_is_fullwidth_tilde", "\x81\x60", u"\uFF5E"},
    {"minus_is_fullwidth_hyphen_minus", "\x81\x7C", u"\uFF0D"},
    {"dash_is_horizontal_bar", "\x81\x5C", u"\u2015"},
    {"cent_is_fullwidth", "\x81\x91", u"\uFFE0"},
    {"nec_circled_one", "\x87\x40", u"\u2460"},
    {"nec_selected_ibm_kanji", "\xED\x40", u"\u7E8A"},
    {"ibm_small_roman_one", "\xFA\x40", u"\u2170"},
    {"halfwidth_katakana", "\xA6", u"\uFF66"},
    {"marks", "\x81\x9B\x81\x7E", u"\u25CB\u00D7"},
    {"lone_lead_byte_at_end", "a\x81", u"a\uFFFD"},
    {"lead_byte_before_blank", "\x82 b", u"\uFFFD b"},
    {"undefined_pair", "\x85\x40z", u"\uFFFDz"},
    {"undefined_single_byte", "\xA0x", u"\uFFFDx"},
    {"line_feed_kept", "\x82\xA0\n\x82\xA2", u"\u3042\n\u3044"},
};

TEST(Cp932, DecodesTheMicrosoftTable) {
    for (const DecodeCase& c : kDecodeCases)
        EXPECT_EQ(FromCp932(c.bytes), QString::fromStdU16String(c.text)) << c.name;
}

TEST(Cp932, EncodesBackToTheSameBytes) {
    for (const DecodeCase& c : kDecodeCases) {
        if (FirstInvalidCp932(c.bytes) == std::string::npos && std::string(c.name).rfind("ibm", 0) != 0 &&
            std::string(c.name).rfind("nec_selected", 0) != 0) {
            EXPECT_EQ(ToCp932(FromCp932(c.bytes)), c.bytes) << c.name;
        }
    }
    EXPECT_EQ(ToCp932(QStringLiteral("第%1問").arg(3)), "\x91\xE6"
                                                        "3\x96\xE2");
    EXPECT_EQ(ToCp932(QString::fromUtf8("\xF0\x9F\x98\x80!")), "?!") << "a character outside the code page";
}

TEST(Cp932, FindsTheFirstInvalidByte) {
    EXPECT_EQ(FirstInvalidCp932("\x82\xA0\x87\x40 ok"), std::string::npos);
    EXPECT_EQ(FirstInvalidCp932("ab\x85\x40"), 2u);
    EXPECT_EQ(FirstInvalidCp932("\x82\xA0\x81"), 2u);
    // UTF-8 of "あ" is not valid code page 932 at its second byte pair.
    EXPECT_NE(FirstInvalidCp932("\xE3\x81\x82"), std::string::npos);
}

// What glibc's decoder itself takes of `bytes` before it stops, converting them in one call.
std::size_t TakenByIconv(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    char out[64];
    char* dst = out;
    std::size_t room = sizeof out;
    iconv(cd, &in, &left, &dst, &room);
    iconv_close(cd);
    return bytes.size() - left;
}

TEST(Cp932, FirstInvalidByteAgreesWithTheDecoderOnEveryByteAndPair) {
    for (int lead = 0; lead < 256; ++lead) {
        const std::string one(1, static_cast<char>(lead));
        const std::size_t taken = TakenByIconv(one);
        ASSERT_EQ(FirstInvalidCp932(one), taken == 1 ? std::string::npos : taken) << lead;
        for (int trail = 0; trail < 256; ++trail) {
            // A valid character before it shows that checking goes on from the right place.
            const std::string bytes = "\x82\xA0" + one + static_cast<char>(trail);
            const std::size_t pairTaken = TakenByIconv(bytes);
            ASSERT_EQ(FirstInvalidCp932(bytes), pairTaken == bytes.size() ? std::string::npos : pairTaken)
                << lead << " " << trail;
        }
    }
}

TEST(Cp932, DecodesALongTextInPiecesAsAWhole) {
    // Long enough for many pieces, with undefined bytes among double-byte characters.
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += i % 1000 == 999 ? "\x85\x40"
                                 : "\x82\xA0"
                                   "a";
    std::string utf8;
    int pieces = 0;
    DecodeCp932(bytes, [&](std::string_view piece) {
        utf8 += piece;
        ++pieces;
    });
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), FromCp932(bytes));
}

TEST(Cp932, DecodesOnlyTheStartOfALongText) {
    const std::string a = "\x82\xA0"; // あ
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", a + "abc"},
        {"exactly the count", std::string(5, 'x')},
        {"one over", std::string(6, 'x')},
        {"double-byte characters", a + a + a + a + a + a + a},
        {"single and double mixed", "x" + a + a + a + a + a + a},
        {"bad pair at the edge", "xxxx\x85\x40yy"},
        {"lone lead byte at the end", "xxxx\x82"},
        {"lead byte at the edge", "xxxxx" + a + a},
    };
    for (const Case& c : cases) {
        QString whole = FromCp932(c.bytes);
        if (whole.size() > 5)
            whole = whole.left(5) + QStringLiteral("…");
        EXPECT_EQ(FromCp932Start(c.bytes, 5), whole) << c.name;
    }
}

TEST(FileNames, LowerCasesAsciiLettersOnly) {
    EXPECT_EQ(FileNameLower("Kanji.KWZ"), "kanji.kwz");
    // "テ" (E3 83 86) is followed by "A": the letter is lowered, the character stays.
    EXPECT_EQ(FileNameLower("\xE3\x83\x86"
                            "A"),
              "\xE3\x83\x86"
              "a");
    // Full-width "Ａ" (EF BC A1) is no ASCII letter.
    EXPECT_EQ(FileNameLower("\xEF\xBC\xA1"), "\xEF\xBC\xA1");
    // A Shift-JIS name: "テスト" is 83 65 83 58 83 67, its second bytes "e", "X" and "g" stay.
    EXPECT_EQ(FileNameLower("\x83\x65\x83\x58\x83\x67.KWZ"), "\x83\x65\x83\x58\x83\x67.kwz");
}

// A name in bytes that are not UTF-8 comes back to its very bytes, and shows with U+FFFD for each.
TEST(FileNames, KeepEveryByteOfANameAndShowWhatIsNoUtf8AsReplaced) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"UTF-8", "/tmp/\xE3\x83\x86.kwz", QStringLiteral("/tmp/テ.kwz")},
        {"Shift-JIS", "\x83\x65\x83\x58\x83\x67.kwz", QStringLiteral("\uFFFDe\uFFFDX\uFFFDg.kwz")},
        {"cut UTF-8", "a\xE3\x83", QStringLiteral("a\uFFFD\uFFFD")},
        {"encoded surrogate", "\xED\xB2\x80", QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {"overlong slash", "\xC0\xAF", QStringLiteral("\uFFFD\uFFFD")},
        {"four-byte character then a stray byte", "\xF0\xA0\xAE\xB7\xFF", QStringLiteral("𠮷\uFFFD")},
    };
    for (const auto& c : cases) {
        const QString name = FileNameFromBytes(c.bytes);
        EXPECT_EQ(FileNameBytes(name), c.bytes) << c.name;
        EXPECT_EQ(ShownFileName(name), c.shown) << c.name;
        // The folder and the file's name are pure string operations: they keep the bytes.
        EXPECT_EQ(FileNameBytes(AbsoluteFileName(name)),
                  c.bytes.startsWith('/') ? c.bytes : FileNameBytes(AbsoluteFileName(".")) + '/' + c.bytes)
            << c.name;
    }
}

} // namespace
