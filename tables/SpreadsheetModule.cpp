/*
 * Routes spreadsheet import and export through the entry points of the tables module, which
 * Tables() asks ModuleEntries for on every call. When it yields null, Import returns a TableImport
 * holding a single problem at row 0, column 0, and Export returns empty bytes, setting `problem`
 * only when it is not null.
 */
#include "tables/SpreadsheetModule.h"

#include "platform/core/Module.h"

namespace {

const TablesModuleEntries* Tables() {
    return ModuleEntries<TablesModuleEntries>("kepiro_tables", "KepiroTablesModule");
}

QString Unavailable() {
    return QStringLiteral("spreadsheet files cannot be read or written: %1")
        .arg(QString::fromLocal8Bit(ModuleError()));
}

} // namespace

namespace SpreadsheetModule {

TableImport Import(std::string_view bytes) {
    if (const TablesModuleEntries* tables = Tables())
        return tables->importSpreadsheet(bytes);
    TableImport imported;
    imported.problems.push_back({0, 0, Unavailable()});
    return imported;
}

std::string Export(const std::vector<QuizQuestion>& questions, SpreadsheetFormat format, QString* problem) {
    if (const TablesModuleEntries* tables = Tables())
        return tables->exportSpreadsheet(questions, format, problem);
    if (problem)
        *problem = Unavailable();
    return {};
}

} // namespace SpreadsheetModule
