/*
 * Decides whether quiz bytes are UTF-8 or code page 932, and turns UTF-8 lines into code page 932
 * as they are read. Utf8Scanner keeps its state between Feed calls, so a file can be fed in 64 KiB
 * pieces and a sequence split between two pieces still reads right. Result is asked only after the
 * last piece. DetectQuizEncoding on a file puts the position back, so OpenQuizLines can wrap the
 * same file in a line source afterwards. FindUtf8Fault walks the bytes again only to tell an
 * author why a file meant as UTF-8 is not.
 */
#include "quiz/QuizEncoding.h"

#include "platform/core/Texts.h"

#include <algorithm>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

} // namespace

// m_nSeen is the index of the current byte over all pieces. A failing byte breaks out before it is
// counted.
void Utf8Scanner::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && !m_bFailed; ++i, ++m_nSeen) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (m_nPending > 0) {
            if ((c & 0xC0) != 0x80) {
                m_bFailed = true;
                break;
            }
            // Each continuation byte adds six bits. For E3 81 82 the value goes 0x3, then 0xC1,
            // then 0x3042.
            m_nCodePoint = m_nCodePoint << 6 | (c & 0x3F);
            if (--m_nPending == 0) {
                // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
                const unsigned minimum = m_nLength == 2 ? 0x80 : m_nLength == 3 ? 0x800 : 0x10000;
                if (m_nCodePoint < minimum || m_nCodePoint > 0x10FFFF ||
                    (m_nCodePoint >= 0xD800 && m_nCodePoint <= 0xDFFF)) {
                    m_bFailed = true;
                    break;
                }
                // The mark counts only when its last byte is byte 2 of the input, that is, when
                // the input starts with EF BB BF.
                if (m_nLength == 3 && m_nCodePoint == 0xFEFF && m_nSeen == 2)
                    m_bBom = true;
                // Two bytes from 0xA1 up are also two half-width kana in code page 932.
                if (m_nLength > 2 || c < 0xA1)
                    m_bMultiByte = true;
            }
            continue;
        }
        if (c < 0x80)
            continue;
        // C0, C1, F5 to FF, and a continuation byte with no lead byte before it can start no
        // sequence.
        if (c >= 0xC2 && c <= 0xDF)
            m_nLength = 2, m_nCodePoint = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            m_nLength = 3, m_nCodePoint = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            m_nLength = 4, m_nCodePoint = c & 0x07;
        else {
            m_bFailed = true;
            break;
        }
        m_nPending = m_nLength - 1;
    }
}

QuizEncoding Utf8Scanner::Result() const {
    // A file that starts with the mark is UTF-8 even when something later is not: the author
    // saved it as UTF-8, and what cannot be read shows as the replacement mark.
    if (m_bBom)
        return QuizEncoding::Utf8;
    // Pure ASCII has no multi-byte sequence, so it stays ShiftJis. So does input that ends inside
    // a sequence.
    return !m_bFailed && m_nPending == 0 && m_bMultiByte ? QuizEncoding::Utf8 : QuizEncoding::ShiftJis;
}

QuizEncoding DetectQuizEncoding(std::string_view bytes) {
    Utf8Scanner scanner;
    scanner.Feed(bytes);
    return scanner.Result();
}

QuizEncoding DetectQuizEncoding(std::FILE* file) {
    const long start = std::ftell(file);
    Utf8Scanner scanner;
    char buffer[65536];
    std::size_t read;
    while (!scanner.Failed() && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        scanner.Feed(std::string_view(buffer, read));
    // Reading to the end sets the end-of-file flag. It is cleared so the caller's own reads from
    // the restored position work.
    std::clearerr(file);
    std::fseek(file, start, SEEK_SET);
    return scanner.Result();
}

std::size_t Utf8BomLength(std::string_view bytes) {
    return bytes.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
}

Utf8Fault FindUtf8Fault(std::string_view bytes) {
    Utf8Fault fault;
    std::size_t nInvalid = 0, nConvincing = 0;
    // The walk starts after any mark. Each byte that starts no sequence counts once and is stepped
    // over by one.
    for (std::size_t at = Utf8BomLength(bytes); at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            if (nInvalid++ == 0)
                fault.nOffset = at;
            ++at;
            continue;
        }
        if (length > 2 || (length == 2 && static_cast<unsigned char>(bytes[at + 1]) < 0xA1))
            ++nConvincing;
        at += length;
    }
    if (nInvalid == 0)
        return fault;
    // A UTF-8 file with 500 kanji and one Latin-1 byte gives 500 > 1, so it is StrayBytes. Without
    // the mark, a file that loses this count keeps Kind::None, even though nOffset is set.
    if (nConvincing > nInvalid)
        fault.kind = Utf8Fault::Kind::StrayBytes;
    else if (Utf8BomLength(bytes))
        fault.kind = Utf8Fault::Kind::MarkButNotUtf8;
    return fault;
}

std::unique_ptr<LineSource> OpenQuizLines(std::FILE* file) {
    auto lines = std::make_unique<FileLineSource>(file);
    // Detection reads ahead from the position the line source will start at, then restores it.
    if (DetectQuizEncoding(file) == QuizEncoding::Utf8)
        return std::make_unique<Utf8LineSource>(std::move(lines));
    return lines;
}

std::string Utf8LineSource::ReadLine() {
    std::string line = m_source->ReadLine();
    ++m_nLine;
    if (m_nLine == 1)
        line.erase(0, Utf8BomLength(line));
    // ASCII is the same in both encodings: most lines (and every line past the end) need no work.
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return line;
    return Utf8ToCp932(line);
}
