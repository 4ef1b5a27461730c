// Feeds arbitrary bytes to the quiz reader, as a quiz file opened from disk would: the encoding is
// decided for the whole input first, so UTF-8 input goes through the converting line source.
#include "platform/core/LineSource.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A large count only makes the reader read empty records past the end of a short input, which
    // the tests cover; the fuzzer spends its runs on what the records hold.
    if (std::atoi(std::string(bytes.substr(0, bytes.find('\n'))).c_str()) > 1000)
        return 0;
    std::unique_ptr<LineSource> lines = std::make_unique<StringLineSource>(bytes);
    if (DetectQuizEncoding(bytes) == QuizEncoding::Utf8)
        lines = std::make_unique<Utf8LineSource>(std::move(lines));
    CKEPIRODoc doc;
    doc.LoadQuestionSet(*lines);
    return 0;
}
