#pragma once

#include "platform/LineSource.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Quiz files are code page 932 text. A file written as UTF-8 is read too: one that begins with the
// UTF-8 byte-order mark, or one that is valid UTF-8 throughout and holds at least one multi-byte
// sequence. Real Shift-JIS Japanese text is practically never valid UTF-8 (its lead bytes
// 0x81-0x9F and its half-width kana are UTF-8 continuation bytes), and pure ASCII reads the same
// either way. A UTF-8 file is converted to code page 932 as it is read, so everything after the
// reader sees code page 932 only.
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
    bool m_bMultiByte = false;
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
