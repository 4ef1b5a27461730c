/*
 * Gathers a spreadsheet's cells as rows of UTF-8 text within fixed bounds and makes a quiz of
 * them. The sheet readers build each cell's text with Text::Append and store it with Put. The
 * first limit Put finds broken sets `failure` and stops the read. ImportQuizSpreadsheet picks the
 * reader from what the archive holds and hands the rows and problems to the common table checks.
 */
#include "tables/QuizSpreadsheet.h"

#include "tables/SheetCells.h"
#include "tables/SpreadsheetArchive.h"

void SheetCells::Text::Append(QStringView text) {
    if (bCut)
        return;
    // The limit counts UTF-16 units: with 10 units left, a 25-unit piece keeps its first 10, and
    // bCut then drops every later piece.
    if (nCharacters + text.size() > kMaxCellCharacters) {
        text = text.left(kMaxCellCharacters - nCharacters);
        bCut = true;
    }
    nCharacters += text.size();
    utf8 += text.toUtf8().toStdString();
}

void SheetCells::Problem(std::int64_t row, std::int64_t column, const QString& message) {
    problems.push_back({static_cast<int>(std::min<std::int64_t>(row, INT32_MAX)),
                        static_cast<int>(std::min<std::int64_t>(column, INT32_MAX)), message});
}

bool SheetCells::Put(std::int64_t row, std::int64_t column, const Text& text, std::int64_t count) {
    // An empty cell takes no room and fails no check, wherever it stands.
    if (text.utf8.empty() && !text.bCut)
        return true;
    if (row < 1 || column < 1) {
        failure = QStringLiteral("a cell has no row or column of its own");
        return false;
    }
    if (row > kMaxSheetRows) {
        failure = QStringLiteral("the sheet has text in row %1, beyond the %2 rows of a header and the most "
                                 "questions a quiz holds")
                      .arg(row)
                      .arg(kMaxSheetRows);
        return false;
    }
    // A repeated run counts to its last column: column 3 repeated 6 times reaches column 8.
    if (column + count - 1 > kMaxSheetColumns) {
        failure = QStringLiteral("row %1 has text beyond column %2; a table of questions has 8 columns")
                      .arg(row)
                      .arg(TableColumnLetters(static_cast<int>(kMaxSheetColumns)));
        return false;
    }
    // Each copy counts, so a short cell repeated over many columns still adds toward
    // kMaxSheetText.
    m_nText += static_cast<std::int64_t>(text.utf8.size()) * count;
    if (m_nText > kMaxSheetText) {
        failure = QStringLiteral("the sheet holds more than %1 MiB of text").arg(kMaxSheetText >> 20);
        return false;
    }
    // Rows and cells grow only as far as text reaches; the gaps stay empty strings.
    if (rows.size() < static_cast<std::size_t>(row))
        rows.resize(static_cast<std::size_t>(row));
    std::vector<std::string>& cellsOfRow = rows[static_cast<std::size_t>(row - 1)];
    if (cellsOfRow.size() < static_cast<std::size_t>(column + count - 1))
        cellsOfRow.resize(static_cast<std::size_t>(column + count - 1));
    for (std::int64_t c = column; c < column + count; ++c)
        cellsOfRow[static_cast<std::size_t>(c - 1)] = text.utf8;
    // A cut cell keeps what fits and becomes a problem at its own position, not a failure of the
    // sheet.
    if (text.bCut)
        Problem(row, column,
                QStringLiteral("the cell holds more than %1 characters, more than a spreadsheet cell holds")
                    .arg(kMaxCellCharacters));
    return true;
}

TableImport ImportQuizSpreadsheet(std::string_view bytes) {
    const SpreadsheetArchive archive(bytes);
    SheetCells cells;
    auto failed = [](const QString& message) {
        TableImport result;
        result.problems.push_back({0, 0, message});
        return result;
    };
    if (!archive.Error().isEmpty())
        return failed(
            QStringLiteral("the file is no spreadsheet that can be read: it is not a whole zip archive "
                           "(%1); save it again as .xlsx or .ods")
                .arg(archive.Error()));
    bool read = false;
    // Only the mimetype entry, read up to 64 bytes, marks an .ods; any other archive needs the
    // workbook to be read as .xlsx.
    if (archive.ReadSmall(QStringLiteral("mimetype"), 64) == "application/vnd.oasis.opendocument.spreadsheet")
        read = ReadOdsSheet(archive, cells);
    else if (archive.Has(QStringLiteral("xl/workbook.xml")))
        read = ReadXlsxSheet(archive, cells);
    else
        return failed(QStringLiteral("the file is a zip archive but no spreadsheet (.xlsx or .ods)"));
    if (!read)
        return failed(QStringLiteral("the spreadsheet cannot be read: %1").arg(cells.failure));
    // Problems gathered while putting cells, such as cut ones, go on with the rows into the table
    // checks.
    TableImport imported = ImportQuizCells(cells.rows, std::move(cells.problems));
    imported.sheet = cells.sheet;
    return imported;
}
