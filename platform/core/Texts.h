#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Texts of the quiz program are byte strings in code page 932 (the Microsoft mapping of Shift-JIS,
// NEC and IBM extensions included). They are decoded only where a widget shows them.

// Decodes code page 932 bytes; a byte that cannot be decoded shows as U+FFFD.
QString FromCp932(std::string_view bytes);

// The same decoding to UTF-8, handed over piece by piece, so a long text is never held decoded
// as a whole.
void DecodeCp932(std::string_view bytes, const std::function<void(std::string_view utf8)>& take);

// Decodes no more of `bytes` than its first `count` characters, with "…" after them when more follow.
QString FromCp932Start(std::string_view bytes, int count);

// Encodes to code page 932; characters it cannot hold become "?".
std::string ToCp932(const QString& text);

// Converts UTF-8 text to code page 932. A character that code page 932 cannot hold, and a byte
// that is not UTF-8, becomes "〓"; the offset in `utf8` of each one is added to `unmappable`.
std::string Utf8ToCp932(std::string_view utf8, std::vector<std::size_t>* unmappable = nullptr);

// The UTF-8 character that starts at `offset`, for a message: "𠮷" (U+20BB7).
QString DescribeUtf8Character(std::string_view utf8, std::size_t offset);

// Offset of the first byte that is not part of a valid code page 932 character, or npos.
std::size_t FirstInvalidCp932(std::string_view bytes);

// True for a byte that starts a double-byte character.
bool IsCp932LeadByte(unsigned char byte);

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when none starts there
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at);

// The offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t FirstInvalidUtf8(std::string_view bytes);

// Lower-cases the ASCII letters of a file name (the file system's bytes); every other character
// stays as it is. A name that is not UTF-8 is taken as Shift-JIS, whose second bytes may be ASCII
// letters: they stay too ("テスト" holds an "X").
std::string FileNameLower(std::string_view bytes);
