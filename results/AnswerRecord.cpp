#include "results/AnswerRecord.h"

#include "platform/FileName.h"
#include "platform/MessageBox.h"
#include "platform/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/QuizRecordPair.h"
#include "results/RecordFile.h"

#include <QFileInfo>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Reads the next word (a run of non-blank bytes) into a buffer of 100 bytes: a longer word is cut
// to its first 99 bytes and the rest of it skipped. Returns false at the end of the file.
bool ReadWord(std::FILE* file, char (&word)[100]) {
    int c;
    while ((c = std::getc(file)) != EOF && std::isspace(c))
        ;
    if (c == EOF)
        return false;
    std::size_t length = 0;
    do {
        if (length < sizeof word - 1)
            word[length++] = static_cast<char>(c);
    } while ((c = std::getc(file)) != EOF && !std::isspace(c));
    word[length] = '\0';
    return true;
}

// Reads "correct/asked" from the start of the word: whatever follows the two numbers is ignored, so
// "3/5x" holds 3 of 5. A word without two numbers, and a negative count, gives zero counts.
AnswerStat ReadEntry(const char* word, int index) {
    int correct = 0, asked = 0;
    if (std::sscanf(word, "%9d/%9d", &correct, &asked) != 2 || correct < 0 || asked < 0)
        correct = asked = 0;
    return {correct, asked, index};
}

bool WriteRecord(const std::string& fileName, const std::vector<AnswerStat>& stats, int count) {
    return RecordFile::Write(fileName, AnswerRecordText(stats, count));
}

} // namespace

std::string AnswerRecordText(const std::vector<AnswerStat>& stats, int count) {
    std::string text = "'hkd" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
        const AnswerStat& stat = stats[static_cast<std::size_t>(i)];
        text += std::to_string(stat.m_nCorrect) + "/" + std::to_string(stat.m_nAsked) + "\r\n";
    }
    return text;
}

void CKEPIRODoc::LoadAnswerRecord() {
    // After a new-document command the quiz has no name: its record stays the loaded quiz's own.
    if (!GetPathName().isEmpty() || m_strRecordFile.empty())
        m_strRecordFile = AnswerRecordFileName(GetPathName().isEmpty() ? GetTitle() : GetPathName());

    if (ReadAnswerRecord(m_strRecordFile, m_nCount, m_pStats))
        return;

    ShowMessage(QStringLiteral("正解率を記録するファイルを作成します"));
    if (!WriteRecord(m_strRecordFile, m_pStats, m_nCount))
        ShowMessage(QStringLiteral("ファイルを作れませんでした"));
}

void CKEPIRODoc::SaveAnswerRecord() {
    if (!WriteRecord(m_strRecordFile, m_pStats,
                     static_cast<int>(std::min<std::size_t>(m_pStats.size(), std::max(0, m_nCount)))))
        ShowMessage(QStringLiteral("正解率ファイルに保存できませんでした"));
}

// The record file lies beside the quiz: the quiz file's name in lower case with ".kwz" turned into
// ".hkd". A name without ".kwz" gets ".hkd" appended, so the record is never the quiz itself.
std::string AnswerRecordFileName(const QString& quizPath) {
    const QFileInfo info(AbsoluteFileName(quizPath));
    // The quiz's name may hold bytes that are not UTF-8: the record's name keeps them.
    std::string name = FileNameLower(FileNameBytes(info.fileName()).toStdString());
    bool replaced = false;
    for (std::size_t at = name.find(".kwz"); at != std::string::npos; at = name.find(".kwz", at + 4)) {
        name.replace(at, 4, ".hkd");
        replaced = true;
    }
    if (!replaced)
        name += ".hkd";
    return FileNameBytes(info.absolutePath()).toStdString() + "/" + name;
}

bool ReadAnswerRecord(const std::string& recordFile, int count, std::vector<AnswerStat>& stats) {
    stats.assign(static_cast<std::size_t>(std::max(0, count)), AnswerStat{});
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i].m_nIndex = static_cast<int>(i);
    // A quiz editor's save cut off between the quiz and its record is finished first.
    FinishQuizRecordPair(recordFile);
    std::FILE* file = RecordFile::OpenForReading(recordFile);
    if (!file)
        return false;
    char word[100];
    const bool isRecord = ReadWord(file, word) && std::strncmp(word, "'hkd", 4) == 0;
    if (isRecord) {
        int stored = 0;
        std::sscanf(word + 4, "%9d", &stored);
        const std::size_t entries = std::min(stats.size(), static_cast<std::size_t>(std::max(0, stored)));
        for (std::size_t i = 0; i < entries && ReadWord(file, word); ++i)
            stats[i] = ReadEntry(word, static_cast<int>(i));
    }
    std::fclose(file);
    return isRecord;
}
