// Feeds arbitrary bytes to the table import (kepiro --import), as CSV and as tab-separated text.
// Whatever it accepts must read back as a quiz of as many questions.
#include "quiz/QuizTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    for (char delimiter : {',', '\t'}) {
        const TableImport imported = ImportQuizTable(table, delimiter);
        if (imported.problems.empty() && std::atoi(imported.quiz.c_str()) != imported.nQuestions)
            std::abort();
    }
    return 0;
}
