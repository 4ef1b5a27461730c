/*
 * Reads quiz files from a path or from bytes in memory. ReadQuizFile loads a file into the
 * document and maps the outcome to 0 (loaded), 1 (rejected) or 2 (unreadable, with a message on
 * stderr). ReadQuizQuestions and QuizQuestionsOf share ReadQuestions, which reads a count line and
 * then one record per question, and gives all of them or none.
 */
#include "quiz/QuizFile.h"

#include "platform/core/FileName.h"
#include "platform/core/LineSource.h"
#include "platform/core/RegularFile.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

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
        // errno is kept before fclose can change it.
        const int error = errno;
        std::fclose(file);
        return CannotRead(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    // The probed byte goes back so the reader starts at the file's first byte.
    std::ungetc(first, file);
    const int error = doc.ReadQuestionFile(file);
    std::fclose(file);
    if (error)
        return CannotRead(path, ReadErrorText(error));
    return doc.m_bLoaded ? 0 : 1;
}

namespace {

bool ReadQuestions(std::FILE* file, std::vector<QuizQuestion>& questions) {
    questions.clear();
    bool read = true;
    try {
        const std::unique_ptr<LineSource> lines = OpenQuizLines(file);
        const int count = ReadQuizCount(lines->ReadLine());
        // A count outside 1 to kMaxQuestions rejects the whole file before any record is read.
        read = count >= 1 && count <= CKEPIRODoc::kMaxQuestions;
        if (read)
            questions.assign(static_cast<std::size_t>(count), QuizQuestion{});
        for (int t = 0; read && t < count; ++t) {
            QuizQuestion& question = questions[static_cast<std::size_t>(t)];
            read = ReadQuestionRecord(lines->ReadLine(), *lines, question);
            // Questions are numbered by their position, from 0.
            question.m_nNumber = t;
        }
    } catch (const std::bad_alloc&) {
        read = false;
    }
    // A read error anywhere fails the result, even when every record was parsed.
    read = read && !std::ferror(file);
    // ReadQuestions closes the file it is given on every path. The line source is already gone
    // here, since it lived only inside the try block.
    std::fclose(file);
    if (!read)
        questions.clear();
    return read;
}

} // namespace

bool ReadQuizQuestions(const QString& path, std::vector<QuizQuestion>& questions) {
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        questions.clear();
        return false;
    }
    return ReadQuestions(file, questions);
}

bool QuizQuestionsOf(std::string_view bytes, std::vector<QuizQuestion>& questions) {
    // An empty buffer cannot be opened as a stream; it is no quiz either.
    std::FILE* file =
        bytes.empty() ? nullptr : ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file) {
        questions.clear();
        return false;
    }
    return ReadQuestions(file, questions);
}
