#include "app/QuizTableCommand.h"

#include "platform/core/FileName.h"
#include "platform/core/RegularFile.h"
#include "platform/core/SafeSave.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizFile.h"
#include "tables/QuizTable.h"
#include "tables/SpreadsheetModule.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void Complain(const QString& text) {
    std::fprintf(stderr, "kepiro: %s\n", text.toUtf8().constData());
}

// Writes all of `bytes` to `output`, or to standard output for "-". A file is replaced only when
// everything is written and on disk; a pipe, a device or a folder at its place is left alone.
bool WriteOutput(const QString& output, const std::string& bytes) {
    if (output == QLatin1String("-")) {
        errno = 0;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        if (std::fflush(stdout) == 0 && written)
            return true;
        Complain(QStringLiteral("cannot write to standard output: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO))));
        return false;
    }
    QString reason;
    if (SafeSave(FileNameBytes(output), bytes, &reason))
        return true;
    Complain(QStringLiteral("cannot write %1: %2").arg(ShownFileName(output), reason));
    return false;
}

// Writing over the file just read would replace a table by a quiz or a quiz by a table.
bool IsSameFile(const QString& input, const QString& output) {
    const QString existing = QFileInfo(output).canonicalFilePath();
    if (output == QLatin1String("-") || existing.isEmpty() ||
        existing != QFileInfo(input).canonicalFilePath())
        return false;
    Complain(QStringLiteral("%1 is the file being read; name another file to write").arg(output));
    return true;
}

} // namespace

int ImportQuizTableFile(const QString& table, const QString& output) {
    if (IsSameFile(table, output))
        return 2;
    QString reason;
    QByteArray bytes;
    const QString shown = ShownFileName(table);
    if (!ReadRegularFile(table, bytes, &reason)) {
        Complain(QStringLiteral("cannot read %1: %2").arg(shown, reason));
        return 2;
    }
    const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // A spreadsheet file is told by its name or by being an archive, which no text table is.
    const TableImport imported =
        SpreadsheetFormatOf(table) != SpreadsheetFormat::None || IsZipArchive(content)
            ? SpreadsheetModule::Import(content)
            : ImportQuizTable(content, TableDelimiter(table));
    if (!imported.problems.empty()) {
        for (const TableProblem& problem : imported.problems)
            std::fprintf(stderr, "%s\n",
                         DescribeTableProblem(shown, problem, imported.sheet).toUtf8().constData());
        std::fprintf(stderr, "%s: %zu %s; nothing was written\n", shown.toUtf8().constData(),
                     imported.problems.size(), imported.problems.size() == 1 ? "problem" : "problems");
        return 1;
    }
    return WriteOutput(output, imported.quiz) ? 0 : 2;
}

int ExportQuizTableFile(const QString& quiz, const QString& output) {
    if (IsSameFile(quiz, output))
        return 2;
    CKEPIRODoc doc;
    if (const int read = ReadQuizFile(quiz, doc); read != 0)
        return read;
    // Standard output gets CSV, the form every spreadsheet opens.
    const SpreadsheetFormat format =
        output == QLatin1String("-") ? SpreadsheetFormat::None : SpreadsheetFormatOf(output);
    if (format == SpreadsheetFormat::None) {
        const char delimiter = output == QLatin1String("-") ? ',' : TableDelimiter(output);
        return WriteOutput(output, ExportQuizTable(doc.m_pQuestions, delimiter)) ? 0 : 2;
    }
    QString problem;
    const std::string spreadsheet = SpreadsheetModule::Export(doc.m_pQuestions, format, &problem);
    if (spreadsheet.empty()) {
        std::fprintf(stderr, "%s: %s; nothing was written\n", ShownFileName(quiz).toUtf8().constData(),
                     problem.toUtf8().constData());
        return 1;
    }
    return WriteOutput(output, spreadsheet) ? 0 : 2;
}
