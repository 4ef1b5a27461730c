// Reading a large quiz: the quiz reader (CKEPIRODoc::LoadQuestionSet on a file, the setup dialog
// answering itself as it does without a window) on a quiz of 100,000 questions in both record
// forms, against two floors measured in the same run on the same file: reading it and splitting it
// into lines, and reading it and decoding it from code page 932 to UTF-8 with iconv. The checker
// (kepiro --check) is timed on the same file for comparison.
//
//   bench_quiz_read            the benchmark
//   bench_quiz_read FILE       opens FILE once through the document as the window does and prints
//                              what it read, for measuring memory with /usr/bin/time -v

#include "LargeQuiz.h"
#include "Timing.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizCheck.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQuestions = 100000;
constexpr int kRuns = 9;

std::string ReadWhole(const QString& path) {
    std::string bytes;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        bytes.reserve(static_cast<std::size_t>(std::max(0L, std::ftell(file))));
        std::rewind(file);
    }
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

// Floor 1: the file's bytes and where each line ends.
std::size_t ReadAndSplit(const QString& path) {
    const std::string bytes = ReadWhole(path);
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const void* end = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
        const std::size_t next = end ? static_cast<const char*>(end) - bytes.data() + 1 : bytes.size();
        lines.emplace_back(bytes.data() + at, next - at);
        at = next;
    }
    return lines.size();
}

// Floor 2: the file's bytes and all of them decoded, by glibc's iconv in one call.
std::size_t ReadAndDecode(const QString& path) {
    std::string bytes = ReadWhole(path);
    std::string utf8(bytes.size() * 2, '\0');
    iconv_t cd = iconv_open("UTF-8", "CP932");
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    return rc == std::size_t(-1) ? 0 : utf8.size() - outLeft;
}

// The reader as the window runs it on a quiz it opens.
bool LoadThroughReader(const QString& path, CKEPIRODoc& doc) {
    return doc.OnOpenDocument(path) == CKEPIRODoc::OpenOutcome::Read && doc.m_bLoaded == 1;
}

bool Check(const QString& path) {
    QString report;
    QTextStream out(&report);
    return CheckQuizFile(path, out, out) == 0;
}

int LoadOnce(const char* path) {
    const QString file = QFile::decodeName(path);
    auto doc = std::make_unique<CKEPIRODoc>();
    if (!LoadThroughReader(file, *doc)) {
        std::fprintf(stderr, "%s was not read as a quiz\n", path);
        return 1;
    }
    std::size_t bytes = 0;
    for (const QuizQuestion& question : doc->m_pQuestions) {
        bytes += question.m_strText.size() + question.m_strExplanation.size();
        for (const std::string& choice : question.m_strChoice)
            bytes += choice.size();
    }
    std::printf("%s: %d questions, %zu bytes of text\n", path, doc->m_nCount, bytes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2)
        return LoadOnce(argv[1]);

    QTemporaryDir folder;
    const QString quiz = WriteLargeQuiz(folder, kQuestions);
    if (quiz.isEmpty()) {
        std::fprintf(stderr, "the quiz could not be written\n");
        return 1;
    }
    const double megabytes = static_cast<double>(QFile(quiz).size()) / 1e6;

    std::vector<double> split, decode, reader, check;
    for (int run = 0; run < kRuns; ++run) {
        bool ok = true;
        split.push_back(Milliseconds([&] { ok = ok && ReadAndSplit(quiz) > 0; }));
        decode.push_back(Milliseconds([&] { ok = ok && ReadAndDecode(quiz) > 0; }));
        // A fresh document each run; releasing it afterwards is not part of the read.
        auto doc = std::make_unique<CKEPIRODoc>();
        reader.push_back(Milliseconds([&] { ok = ok && LoadThroughReader(quiz, *doc); }));
        ok = ok && doc->m_nCount == kQuestions;
        doc.reset();
        check.push_back(Milliseconds([&] { ok = ok && Check(quiz); }));
        if (!ok) {
            std::fprintf(stderr, "a run did not read the whole quiz\n");
            return 1;
        }
    }
    const double floorSplit = Median(split), floorDecode = Median(decode);
    std::printf("quiz reading, %d questions (%.1f MB, both record forms, code page 932), median of %d runs\n",
                kQuestions, megabytes, kRuns);
    std::printf("  read and split into lines:               %7.1f ms\n", floorSplit);
    std::printf("  read and decode from code page 932:      %7.1f ms\n", floorDecode);
    std::printf("  LoadQuestionSet from the file:           %7.1f ms\n", Median(reader));
    std::printf("  ratio to read and split:                 %7.2f\n", Median(reader) / floorSplit);
    // The reader is to stay within 1.5 times the time it takes only to decode the file.
    std::printf("  ratio to read and decode (goal <= 1.5):  %7.2f\n", Median(reader) / floorDecode);
    std::printf("  the checker (kepiro --check) on the file: %6.1f ms, %.2f times read and decode\n",
                Median(check), Median(check) / floorDecode);
    return 0;
}
