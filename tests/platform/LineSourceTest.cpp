/*
 * Checks that StringLineSource over a string and FileLineSource over a temporary file split the
 * same bytes into the same lines. A line ends at LF; a CR directly before that LF, or at the end
 * of input, is dropped. Reads past the end keep returning empty lines while LineNumber still
 * counts every call.
 */
#include "platform/core/LineSource.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace std::string_literals;

// Both sources over the same bytes: the one in memory and the one on a file.
struct Sources {
    std::string text;
    std::FILE* file;
    StringLineSource memory;
    std::unique_ptr<FileLineSource> fromFile;
    // Members are built in declaration order, so text exists before memory is constructed over it,
    // and file is open before the bytes go in. The rewind makes the file source start reading at
    // the first byte.
    explicit Sources(const std::string& bytes) : text(bytes), file(std::tmpfile()), memory(text) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        fromFile = std::make_unique<FileLineSource>(file);
    }
    // The file source is destroyed before its FILE is closed, because it reads from that handle.
    ~Sources() {
        fromFile.reset();
        std::fclose(file);
    }
};

std::vector<std::string> ReadAll(LineSource& lines, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(lines.ReadLine());
    return out;
}

TEST(LineSource, EndsLinesAtLfAndReadsEmptyLinesPastTheEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines; // then two more past the end
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF alone", "one\ntwo\n", {"one", "two"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"lone CR stays in the line", "two\rx\r\n\r", {"two\rx", ""}},
        {"only the CR before the LF goes", "a\r\r\nb", {"a\r", "b"}},
        {"NUL bytes are text", "a\0b\r\n\0\n"s, {"a\0b"s, "\0"s}},
        {"last line without LF", "one\r\nthree", {"one", "three"}},
        {"last line ending in CR", "one\r\nthree\r", {"one", "three"}},
        {"empty input", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = c.lines;
        // Every case reads two lines past the end, so LineNumber counts those calls too. For "CR
        // LF", that is two lines plus two empty reads: four calls, and LineNumber 4.
        expected.insert(expected.end(), {"", ""});
        Sources sources(c.bytes);
        EXPECT_EQ(ReadAll(sources.memory, expected.size()), expected);
        EXPECT_EQ(ReadAll(*sources.fromFile, expected.size()), expected);
        EXPECT_EQ(sources.memory.LineNumber(), static_cast<int>(expected.size()));
        EXPECT_EQ(sources.fromFile->LineNumber(), static_cast<int>(expected.size()));
    }
}

TEST(LineSource, AppendsLinesAndKeepsReadingAfterAHugeLine) {
    // A line far beyond the size of the file source's kept buffer, then short lines after it.
    const std::string huge(3 << 20, 'x');
    // The huge line is 3 << 20 = 3,145,728 bytes of 'x'. It is followed by a CR LF line, an LF
    // line, and a last line with no break.
    Sources sources("head\r\n" + huge + "\r\nnext\ntail");
    for (LineSource* lines :
         {static_cast<LineSource*>(&sources.memory), static_cast<LineSource*>(sources.fromFile.get())}) {
        std::string text = "Q:";
        lines->AppendLine(text);
        EXPECT_EQ(text, "Q:head");
        text.clear();
        lines->AppendLine(text);
        EXPECT_EQ(text.size(), huge.size());
        EXPECT_EQ(text, huge);
        EXPECT_EQ(ReadAll(*lines, 3), (std::vector<std::string>{"next", "tail", ""}));
        text = "kept";
        lines->AppendLine(text);
        EXPECT_EQ(text, "kept") << "past the end a line adds nothing";
        // Six counted calls: head, the huge line, next, tail, one empty read past the end, and the
        // final AppendLine, which also counts although it adds nothing.
        EXPECT_EQ(lines->LineNumber(), 6);
    }
}

} // namespace
