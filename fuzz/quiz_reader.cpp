// Feeds arbitrary bytes to the quiz reader, as a quiz file opened from disk would: the encoding is
// decided for the whole input first, so UTF-8 input goes through the converting line source.
#include "platform/LineSource.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<LineSource> lines = std::make_unique<StringLineSource>(bytes);
    if (DetectQuizEncoding(bytes) == QuizEncoding::Utf8)
        lines = std::make_unique<Utf8LineSource>(std::move(lines));
    CKEPIRODoc doc;
    doc.LoadQuestionSet(*lines);
    return 0;
}
