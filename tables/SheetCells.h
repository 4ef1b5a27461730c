#pragma once

#include "tables/QuizTable.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

class SpreadsheetArchive;

// The cells of one sheet as a spreadsheet file's reader gathers them, within bounds that no table
// of questions comes near, so that a hostile file ends in a message rather than in all the memory
// there is: a cell holds at most kMaxCellCharacters (as in the spreadsheet programs themselves), no
// text lies beyond row kMaxSheetRows or column kMaxSheetColumns, and the sheet holds at most
// kMaxSheetText bytes of text.
class SheetCells {
public:
    static constexpr qsizetype kMaxCellCharacters = 32767;
    static constexpr std::int64_t kMaxSheetRows = 100001; // the header row and a quiz's questions
    static constexpr std::int64_t kMaxSheetColumns = 64;
    static constexpr std::int64_t kMaxSheetText = std::int64_t{64} << 20;

    // One cell's text as it is read, cut at kMaxCellCharacters.
    struct Text {
        std::string utf8;
        qsizetype nCharacters = 0;
        bool bCut = false;
        void Append(QStringView text);
        void Append(const QString& text) { Append(QStringView(text)); }
    };

    // Puts `text` in `count` cells from (row, column), counted from 1. Empty text is no cell. False
    // when the sheet cannot be read further (`failure` says why).
    bool Put(std::int64_t row, std::int64_t column, const Text& text, std::int64_t count = 1);
    // A problem of one cell that the import reports with the others.
    void Problem(std::int64_t row, std::int64_t column, const QString& message);

    QString sheet; // its name
    std::vector<std::vector<std::string>> rows;
    std::vector<TableProblem> problems;
    QString failure; // set when the file is not read as a sheet at all

private:
    std::int64_t m_nText = 0;
};

// The readers of the two kinds of file: the sheet named "問題" when there is one, else the first.
// False, with `cells.failure`, when the archive is not such a file or cannot be read.
bool ReadXlsxSheet(const SpreadsheetArchive& archive, SheetCells& cells);
bool ReadOdsSheet(const SpreadsheetArchive& archive, SheetCells& cells);

// The sheet's name the readers look for first.
inline const QString kQuestionSheetName = QStringLiteral("問題");
