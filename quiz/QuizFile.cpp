#include "quiz/QuizFile.h"

#include "platform/FileName.h"
#include "platform/RegularFile.h"
#include "quiz/CKEPIRODoc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int CannotRead(const QString& path, const QString& reason) {
    std::fprintf(stderr, "kepiro: cannot read %s: %s\n", ShownFileName(path).toUtf8().constData(),
                 reason.toUtf8().constData());
    return 2;
}

} // namespace

int ReadQuizFile(const QString& path, CKEPIRODoc& doc) {
    QString reason;
    std::FILE* file = OpenRegularFile(path, &reason);
    if (!file)
        return CannotRead(path, reason);
    // A file whose reading fails at once (an I/O error) is no quiz the reader should reject.
    const int first = std::getc(file);
    if (first == EOF && std::ferror(file)) {
        const int error = errno;
        std::fclose(file);
        return CannotRead(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    std::ungetc(first, file);
    const int error = doc.ReadQuestionFile(file);
    std::fclose(file);
    if (error)
        return CannotRead(path, ReadErrorText(error));
    return doc.m_bLoaded ? 0 : 1;
}
