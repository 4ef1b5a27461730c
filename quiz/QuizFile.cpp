#include "quiz/QuizFile.h"

#include "platform/RegularFile.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

int ReadQuizFile(const QString& path, CKEPIRODoc& doc) {
    QString reason;
    std::FILE* file = OpenRegularFile(path, &reason);
    if (!file) {
        std::fprintf(stderr, "kepiro: cannot read %s: %s\n", path.toUtf8().constData(),
                     reason.toUtf8().constData());
        return 2;
    }
    int error = 0;
    try {
        doc.LoadQuestionSet(*OpenQuizLines(file));
        error = std::ferror(file) ? (errno ? errno : EIO) : 0;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    std::fclose(file);
    if (error) {
        std::fprintf(stderr, "kepiro: cannot read %s: %s\n", path.toUtf8().constData(),
                     error == EFBIG ? "it is larger than 256 MiB" : std::strerror(error));
        return 2;
    }
    return doc.m_bLoaded ? 0 : 1;
}
