#include "app/QuizDump.h"

#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// JSON on a stream, escaped as Qt's own JSON writer escapes it: the quote, the backslash and the
// control characters are escaped, everything else is written as UTF-8.
class JsonWriter {
public:
    explicit JsonWriter(std::FILE* out) : m_out(out) {}

    void Raw(std::string_view text) { std::fwrite(text.data(), 1, text.size(), m_out); }

    void Number(long long value) { std::fprintf(m_out, "%lld", value); }

    // A code page 932 text, decoded piece by piece.
    void String(std::string_view cp932) {
        Raw("\"");
        DecodeCp932(cp932, [this](std::string_view utf8) { Escaped(utf8); });
        Raw("\"");
    }

private:
    void Escaped(std::string_view utf8) {
        std::size_t plain = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            Raw(utf8.substr(plain, i - plain));
            plain = i + 1;
            switch (c) {
            case '"':
                Raw("\\\"");
                break;
            case '\\':
                Raw("\\\\");
                break;
            case '\b':
                Raw("\\b");
                break;
            case '\f':
                Raw("\\f");
                break;
            case '\n':
                Raw("\\n");
                break;
            case '\r':
                Raw("\\r");
                break;
            case '\t':
                Raw("\\t");
                break;
            default:
                std::fprintf(m_out, "\\u%04x", c);
            }
        }
        Raw(utf8.substr(plain));
    }

    std::FILE* m_out;
};

} // namespace

int DumpQuizFile(const QString& path) {
    CKEPIRODoc doc;
    if (const int read = ReadQuizFile(path, doc); read != 0)
        return read;

    // Written question by question, in the same bytes as a compact QJsonDocument of the whole set
    // (keys in sorted order), so a large quiz is never held a second time as JSON.
    JsonWriter json(stdout);
    json.Raw("{\"count\":");
    json.Number(doc.m_nCount);
    json.Raw(",\"questions\":[");
    bool first = true;
    for (const QuizQuestion& question : doc.m_pQuestions) {
        json.Raw(first ? "{\"answers\":" : ",{\"answers\":");
        first = false;
        json.Number(question.m_nAnswers);
        json.Raw(",\"choices\":[");
        for (int k = 0; k < 5; ++k) {
            if (k > 0)
                json.Raw(",");
            json.String(question.m_strChoice[k]);
        }
        json.Raw("],\"explanation\":");
        json.String(question.m_strExplanation);
        json.Raw(",\"number\":");
        json.Number(question.m_nNumber);
        json.Raw(",\"text\":");
        json.String(question.m_strText);
        json.Raw("}");
    }
    json.Raw("]}\n");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kepiro: cannot write the questions: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}
