#pragma once

#include "quiz/QuizQuestion.h"

#include <QString>
#include <string_view>
#include <vector>

class CKEPIRODoc;

// Reads a quiz file into `doc` without a window, as the command-line modes do: the setup dialog
// answers itself with what it shows at opening. Returns 0 when the quiz was read, 1 when the
// reader rejected it ("kwzファイルじゃありません" goes to standard error), 2 when the file cannot be
// read (a message naming it goes to standard error).
int ReadQuizFile(const QString& path, CKEPIRODoc& doc);

// The questions of a quiz file as the drill reads them, without the setup dialog and without a
// word: false when the file cannot be read or the reader rejects it.
bool ReadQuizQuestions(const QString& path, std::vector<QuizQuestion>& questions);

// The same for a quiz file's bytes.
bool QuizQuestionsOf(std::string_view bytes, std::vector<QuizQuestion>& questions);
