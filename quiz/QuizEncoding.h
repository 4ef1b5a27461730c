#pragma once

#include "platform/core/LineSource.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Quiz files are code page 932 text. A file written as UTF-8 is read too: one that begins with the
// UTF-8 byte-order mark, or one that is valid UTF-8 throughout and holds at least one multi-byte
// sequence that Shift-JIS text could not also be: a three- or four-byte sequence, or a two-byte
// one whose second byte is below 0xA1. Real Shift-JIS Japanese text is practically never valid
// UTF-8 (its lead bytes 0x81-0x9F and its half-width kana are UTF-8 continuation bytes), but a
// pair of half-width kana (0xA1-0xDF) after ASCII can be: "ﾈｺ" is C8 BA, one Latin letter in UTF-8.
// Pure ASCII reads the same either way. A UTF-8 file is converted to code page 932 as it is read,
// so everything after the reader sees code page 932 only.
enum class QuizEncoding { ShiftJis, Utf8 };

// Checks bytes for UTF-8 piece by piece, a sequence split between pieces included.
class Utf8Scanner {
public:
    void Feed(std::string_view bytes);
    // After the last piece: what the whole input is.
    QuizEncoding Result() const;
    // The input can no longer be UTF-8: the rest need not be fed.
    bool Failed() const { return m_bFailed; }

private:
    bool m_bFailed = false;
    bool m_bBom = false;
    bool m_bMultiByte = false; // a sequence that is no pair of half-width kana was seen
    std::size_t m_nSeen = 0;
    int m_nPending = 0;        // continuation bytes still expected
    unsigned m_nCodePoint = 0; // the sequence being read, for overlong and surrogate checks
    int m_nLength = 0;         // its length
};

QuizEncoding DetectQuizEncoding(std::string_view bytes);

// Decides the encoding of an open file from its current position to its end, then puts the
// position back. Stops reading as soon as the file cannot be UTF-8.
QuizEncoding DetectQuizEncoding(std::FILE* file);

// The length of a UTF-8 byte-order mark at the start of `bytes` (3 or 0).
std::size_t Utf8BomLength(std::string_view bytes);

// How a file that was meant as UTF-8 is not, for the messages of the checker and the table import.
// The encoding decision above stays as it is; this only tells the author what went wrong.
struct Utf8Fault {
    enum class Kind {
        None,          // well-formed UTF-8, or a file without the mark that is not meant as UTF-8
        StrayBytes,    // UTF-8 text with bytes in it that are not UTF-8
        MarkButNotUtf8 // a file that starts with the UTF-8 mark but is mostly something else
    };
    Kind kind = Kind::None;
    std::size_t nOffset = 0; // the first byte that is not UTF-8
};

// A file is UTF-8 with stray bytes when its multi-byte sequences that Shift-JIS could not also be
// outnumber its bytes that are not UTF-8: Shift-JIS Japanese fails on nearly every character,
// while a UTF-8 file saved with one Latin-1 or Shift-JIS character in it fails once.
Utf8Fault FindUtf8Fault(std::string_view bytes);

// The lines of an open quiz file in code page 932, whatever its encoding. The caller keeps the
// file open while the source is used and closes it after.
std::unique_ptr<LineSource> OpenQuizLines(std::FILE* file);

// Lines of UTF-8 text from another source, each converted to code page 932; a byte-order mark at
// the start of the first line is dropped.
class Utf8LineSource : public LineSource {
public:
    explicit Utf8LineSource(std::unique_ptr<LineSource> source) : m_source(std::move(source)) {}
    std::string ReadLine() override;

private:
    std::unique_ptr<LineSource> m_source;
};
