#include "platform/core/LineSource.h"

#include <cstdlib>
#include <stdio.h>
#include <sys/types.h>

namespace {

// A line buffer that grew beyond this for one long line is given back after that line, so a
// single huge line is not held twice while the reader keeps what it read.
constexpr std::size_t kKeptBufferSize = std::size_t{1} << 20;

std::size_t WithoutLineEnd(const char* line, std::size_t length) {
    if (length > 0 && line[length - 1] == '\n')
        --length;
    if (length > 0 && line[length - 1] == '\r')
        --length;
    return length;
}

} // namespace

std::string_view StringLineSource::ReadLineView() {
    ++m_nLine;
    if (m_pos >= m_text.size())
        return {};
    std::size_t end = m_text.find('\n', m_pos);
    end = end == std::string_view::npos ? m_text.size() : end + 1;
    std::string_view line = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    return line.substr(0, WithoutLineEnd(line.data(), line.size()));
}

FileLineSource::~FileLineSource() {
    std::free(m_pBuffer);
}

std::size_t FileLineSource::Fetch() {
    ++m_nLine;
    // getline takes the whole line at once from the stream's buffer, NUL bytes included.
    const ssize_t length = ::getline(&m_pBuffer, &m_nCapacity, m_file);
    if (length <= 0)
        return 0;
    return WithoutLineEnd(m_pBuffer, static_cast<std::size_t>(length));
}

std::string FileLineSource::ReadLine() {
    std::string line;
    AppendLine(line);
    return line;
}

void FileLineSource::AppendLine(std::string& text) {
    const std::size_t length = Fetch();
    text.append(m_pBuffer ? m_pBuffer : "", length);
    if (m_nCapacity > kKeptBufferSize) {
        std::free(m_pBuffer);
        m_pBuffer = nullptr;
        m_nCapacity = 0;
    }
}
