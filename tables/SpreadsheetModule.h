#pragma once

#include "tables/QuizSpreadsheet.h"

// The readers and writers of .xlsx and .ods files live in the module libkepiro_tables.so with
// libzip and libxlsxwriter, loaded when a spreadsheet is first imported or exported, so that the
// program starts without them. Where the module cannot be loaded, the import or export fails with
// a problem that says so.
namespace SpreadsheetModule {

// ImportQuizSpreadsheet and ExportQuizSpreadsheet (quiz/QuizSpreadsheet.h) through the module.
TableImport Import(std::string_view bytes);
std::string Export(const std::vector<QuizQuestion>& questions, SpreadsheetFormat format, QString* problem);

} // namespace SpreadsheetModule

// The module's entry points (platform/core/Module.h).
struct TablesModuleEntries {
    TableImport (*importSpreadsheet)(std::string_view bytes);
    std::string (*exportSpreadsheet)(const std::vector<QuizQuestion>& questions, SpreadsheetFormat format,
                                     QString* problem);
};
extern "C" const TablesModuleEntries* KepiroTablesModule();
