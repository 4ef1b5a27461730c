/*
 * Picks a spreadsheet format from a file name's last suffix, ignoring case ("Quiz.XLSX" is Xlsx,
 * an unknown suffix is None), and tells zip data by its first four bytes.
 */
#include "tables/QuizSpreadsheet.h"

#include <QFileInfo>

SpreadsheetFormat SpreadsheetFormatOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("xlsx")  ? SpreadsheetFormat::Xlsx
           : suffix == QLatin1String("ods") ? SpreadsheetFormat::Ods
                                            : SpreadsheetFormat::None;
}

bool IsZipArchive(std::string_view bytes) {
    return bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
           bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4);
}
