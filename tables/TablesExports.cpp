// The entry points of libkepiro_tables.so, found by name when the program loads it.
#include "tables/QuizSpreadsheet.h"

extern "C" {

void KepiroTablesImport(const char* bytes, std::size_t size, TableImport* imported) {
    *imported = ImportQuizSpreadsheet(std::string_view(bytes, size));
}

void KepiroTablesExport(const std::vector<QuizQuestion>* questions, SpreadsheetFormat format,
                        QString* problem, std::string* bytes) {
    *bytes = ExportQuizSpreadsheet(*questions, format, problem);
}
}
