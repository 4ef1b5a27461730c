// Feeds arbitrary bytes to the table import (kepiro --import): the first byte chooses CSV or
// tab-separated text, the rest is the table. Whatever it accepts must be a quiz of as many questions.
#include "tables/QuizTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const char delimiter = data[0] & 1 ? '\t' : ',';
    const std::string_view table(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TableImport imported = ImportQuizTable(table, delimiter);
    if (imported.problems.empty() && std::atoi(imported.quiz.c_str()) != imported.nQuestions)
        std::abort();
    return 0;
}
