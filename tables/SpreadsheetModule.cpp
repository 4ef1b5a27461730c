#include "tables/SpreadsheetModule.h"

#include "platform/core/Module.h"

namespace {

constexpr char kModule[] = "kepiro_tables";

QString Unavailable() {
    return QStringLiteral("spreadsheet files cannot be read or written: %1")
        .arg(QString::fromLocal8Bit(ModuleError()));
}

} // namespace

namespace SpreadsheetModule {

TableImport Import(std::string_view bytes) {
    using Function = void (*)(const char*, std::size_t, TableImport*);
    TableImport imported;
    if (const auto import = reinterpret_cast<Function>(ModuleSymbol(kModule, "KepiroTablesImport")))
        import(bytes.data(), bytes.size(), &imported);
    else
        imported.problems.push_back({0, 0, Unavailable()});
    return imported;
}

std::string Export(const std::vector<QuizQuestion>& questions, SpreadsheetFormat format, QString* problem) {
    using Function = void (*)(const std::vector<QuizQuestion>*, SpreadsheetFormat, QString*, std::string*);
    std::string bytes;
    if (const auto write = reinterpret_cast<Function>(ModuleSymbol(kModule, "KepiroTablesExport")))
        write(&questions, format, problem, &bytes);
    else if (problem)
        *problem = Unavailable();
    return bytes;
}

} // namespace SpreadsheetModule
