// Feeds arbitrary bytes to the spreadsheet import (kepiro --import of .xlsx and .ods): the first
// byte chooses whether the rest is a whole archive or, so that runs reach the readers, the part
// that holds the sheet inside an archive that is otherwise whole (FUZZ_ODS picks which reader).
// Whatever it accepts must be a quiz of as many questions.
#pragma once

#include "tables/QuizSpreadsheet.h"
#include "tables/SpreadsheetArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file = rest;
    if (!(data[0] & 1)) {
        QString reason;
#ifdef FUZZ_ODS
        file = MakeZipArchive(
            0, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", rest}},
            &reason);
#else
        file = MakeZipArchive(
            0,
            {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" id=\"rId1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
             {"xl/sharedStrings.xml",
              "<sst><si><t>問題</t></si><si><t>正解数</t></si><si><r><t>a</t></r></si></sst>"},
             {"xl/styles.xml",
              "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"10\"/></cellXfs></styleSheet>"},
             {"xl/worksheets/sheet1.xml", rest}},
            &reason);
#endif
    }
    const TableImport imported = ImportQuizSpreadsheet(file);
    if (imported.problems.empty() && std::atoi(imported.quiz.c_str()) != imported.nQuestions)
        std::abort();
    return 0;
}
