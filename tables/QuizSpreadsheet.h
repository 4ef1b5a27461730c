#pragma once

#include "quiz/QuizQuestion.h"
#include "tables/QuizTable.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Quizzes as spreadsheet files, for teachers who keep their questions in Excel or LibreOffice:
// .xlsx (Office Open XML) and .ods (OpenDocument). A sheet is read as its cells show, every cell as
// text, and goes through the same checks as a CSV table; export writes every cell as a text cell,
// so that no spreadsheet turns a choice into a date or a number.

enum class SpreadsheetFormat { None, Xlsx, Ods };

// What a file name says: .xlsx or .ods, or None for a CSV or tab-separated table.
SpreadsheetFormat SpreadsheetFormatOf(const QString& fileName);

// Whether the bytes are a zip archive, as every spreadsheet file is (and no text table).
bool IsZipArchive(std::string_view bytes);

// Reads the sheet named "問題", or else the first sheet, of an .xlsx or .ods file (told apart by
// what the archive holds) and makes a quiz of it as ImportQuizTable does. `sheet` is set to the
// sheet read. A file that is no spreadsheet, is cut short or is hostile gets one problem of row 0.
TableImport ImportQuizSpreadsheet(std::string_view bytes);

// Writes the questions as a spreadsheet file of one sheet, "問題": the header row bold and
// frozen, the question and explanation columns wide and wrapped. Empty bytes, with `problem`, when
// the questions cannot be written so (a text longer than a spreadsheet cell holds).
std::string ExportQuizSpreadsheet(const std::vector<QuizQuestion>& questions, SpreadsheetFormat format,
                                  QString* problem);
