#include "quiz/QuizFile.h"

#include "platform/RegularFile.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"

#include <cstdio>

int ReadQuizFile(const QString& path, CKEPIRODoc& doc) {
    QString reason;
    std::FILE* file = OpenRegularFile(path, &reason);
    if (!file) {
        std::fprintf(stderr, "kepiro: cannot read %s: %s\n", path.toUtf8().constData(),
                     reason.toUtf8().constData());
        return 2;
    }
    doc.LoadQuestionSet(*OpenQuizLines(file));
    const bool readError = std::ferror(file);
    std::fclose(file);
    if (readError) {
        std::fprintf(stderr, "kepiro: cannot read %s\n", path.toUtf8().constData());
        return 2;
    }
    return doc.m_bLoaded ? 0 : 1;
}
