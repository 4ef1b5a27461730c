#pragma once

#include <QString>

// kepiro --import TABLE -o QUIZ: makes a quiz file from a table of questions. Every problem is
// written to standard error with its row and column and then nothing is written (exit 1); the
// quiz replaces `output` only once it is complete. "-" writes to standard output.
int ImportQuizTableFile(const QString& table, const QString& output);

// kepiro --export QUIZ -o TABLE: writes a quiz as a table for a spreadsheet.
int ExportQuizTableFile(const QString& quiz, const QString& output);
