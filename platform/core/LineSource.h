#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// A source of text lines: a line ends at LF, a CR just before the LF (or just before the end of
// the input) is dropped with it, and past the end of the input every further line is empty.
// Readers never ask whether the input has ended.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual std::string ReadLine() = 0;
    // Reads the next line onto the end of `text`, without a copy of it in between.
    virtual void AppendLine(std::string& text) { text += ReadLine(); }
    // 1-based number of the line last read (counting past the end too).
    int LineNumber() const { return m_nLine; }

protected:
    int m_nLine = 0;
};

// Lines of a byte string held in memory.
class StringLineSource : public LineSource {
public:
    explicit StringLineSource(std::string_view text) : m_text(text) {}
    std::string ReadLine() override { return std::string(ReadLineView()); }
    void AppendLine(std::string& text) override { text += ReadLineView(); }
    // The next line as a view into the text.
    std::string_view ReadLineView();
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Lines of an open file; the caller opens and closes the file and may ask it for ferror afterwards.
class FileLineSource : public LineSource {
public:
    explicit FileLineSource(std::FILE* file) : m_file(file) {}
    ~FileLineSource() override;
    FileLineSource(const FileLineSource&) = delete;
    FileLineSource& operator=(const FileLineSource&) = delete;
    std::string ReadLine() override;
    void AppendLine(std::string& text) override;

private:
    // Reads the next line into m_pBuffer; returns its length without the line end.
    std::size_t Fetch();

    std::FILE* m_file;
    char* m_pBuffer = nullptr;
    std::size_t m_nCapacity = 0;
};
