// The entry points of libkepiro_tables.so, handed out to the program that loads it.
#include "tables/QuizSpreadsheet.h"
#include "tables/SpreadsheetModule.h"

const TablesModuleEntries* KepiroTablesModule() {
    static const TablesModuleEntries entries{&ImportQuizSpreadsheet, &ExportQuizSpreadsheet};
    return &entries;
}
