#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// A row of a table of key sequences: the steps, and the display after each step ("_" is an empty
// display), both written as words separated by blanks.
struct KeySequence {
    const char* name;
    const char* steps;
    const char* displays;
};

inline void PrintTo(const KeySequence& sequence, std::ostream* out) {
    *out << '"' << sequence.steps << '"';
}

inline std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The display a row expects, with "_" turned into the empty text.
inline std::string ExpectedDisplay(const std::string& word) {
    return word == "_" ? "" : word;
}
