#pragma once

#include "quiz/QuizCheck.h"
#include "quiz/QuizQuestion.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

// Quizzes as tables, for people who keep their questions in a spreadsheet: one row per question
// under a header row that names the columns, in any order: 問題 (question), 正解数 (number of
// correct choices), 選択肢1 to 選択肢5 (choices, the correct ones first), 解説 (explanation), or
// their English names question, answers, choice1 to choice5, explanation. Cells may hold line
// breaks in the question and the explanation. Full-width digits and letters in the header row and
// in 正解数 read as their half-width forms. Tables are CSV (RFC 4180), tab-separated or
// semicolon-separated text, in UTF-8 with or without a byte-order mark or in code page 932, told
// apart as quiz files are.

// What a table file is by its name: tab-separated for ".tsv" and ".txt", CSV otherwise.
char TableDelimiter(const QString& fileName);

struct TableProblem {
    int nRow;    // 1 is the header row
    int nColumn; // from 1; 0 when the problem is the row's, not one cell's
    QString message;
};

// The problem as a line for the author: "FILE: row 3, column E: message", or for a sheet of a
// spreadsheet file "FILE: sheet 問題, row 3, column E: message".
QString DescribeTableProblem(const QString& fileName, const TableProblem& problem,
                             const QString& sheet = QString());

// "A" for column 1, "AA" for column 27.
QString TableColumnLetters(int column);

struct TableImport {
    std::string quiz; // the quiz file's bytes; empty when there are problems
    std::vector<TableProblem> problems;
    int nQuestions = 0;
    QString sheet; // the sheet read, for a spreadsheet file
};

// Reads a table and writes a quiz of its rows in the header record form, code page 932 with
// CR LF. Every row is checked first, with the rules the checker applies to a quiz file: with any
// problem no quiz is made. The delimiter is the one of comma, tab and semicolon that splits the
// header row into the most column names; `delimiter` (from the file's name) wins a tie. A
// true/false row may give its mark as "〇" or "◯": it is written as "○".
TableImport ImportQuizTable(std::string_view table, char delimiter);

// The same checks and the same quiz for the cells of a sheet: UTF-8 text, row 1 the header row,
// each row as long as its last cell that is not empty. `problems` are what the sheet's reader found
// in the cells; they come first, and with any of them no quiz is made.
TableImport ImportQuizCells(const std::vector<std::vector<std::string>>& rows,
                            std::vector<TableProblem> problems = {});

// The cells of the table export writes, in the order of the header: 問題, 正解数, 選択肢1 to
// 選択肢5, 解説. The header row first, then one row per question.
inline constexpr int kTableColumns = 8;
std::vector<std::array<QString, kTableColumns>> QuizTableRows(const std::vector<QuizQuestion>& questions);

// One question as a row of cells, in code page 932: the question and the explanation may hold line
// breaks (LF, CR LF or CR), a choice is one line, the correct choices come first. The table import
// reads each row into one; the quiz editor makes one of each question it saves.
struct QuizRow {
    std::string question;
    std::array<std::string, 5> choices;
    std::string explanation;
    int nAnswers = 1;
};

// The rules a row must meet, the checker's rules for a header-form record (QuizCheck.h) and the
// choice cells' own.
std::vector<QuestionProblem> CheckQuizRow(const QuizRow& row);

// Appends the row as a header-form record, CR LF: the question's lines, the choices up to the last
// filled one (each with an empty second line), the explanation's lines.
void AppendQuizRecord(std::string& records, const QuizRow& row);

// A quiz file of `nQuestions` records: the count line, then the records.
std::string QuizFileText(int nQuestions, const std::string& records);

// Writes questions as a table: UTF-8 with a byte-order mark, CR LF, the Japanese header row, one
// row per question, every cell quoted.
std::string ExportQuizTable(const std::vector<QuizQuestion>& questions, char delimiter);
