#include "results/AnswerRecord.h"

#include "platform/core/FileIdentity.h"
#include "platform/core/FileName.h"
#include "platform/core/Messages.h"
#include "platform/core/SafeSave.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuestionDigest.h"
#include "quiz/QuizFile.h"
#include "results/QuizRecordPair.h"
#include "results/RecordFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string_view>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The record's words (runs of non-blank bytes) one after another; a word longer than 99 bytes is
// cut to its first 99.
class Words {
public:
    explicit Words(std::string_view text) : m_text(text) {}
    bool Next(char (&word)[100]) {
        while (m_at < m_text.size() && IsBlank(m_text[m_at]))
            ++m_at;
        if (m_at == m_text.size())
            return false;
        std::size_t length = 0;
        for (; m_at < m_text.size() && !IsBlank(m_text[m_at]); ++m_at)
            if (length < sizeof word - 1)
                word[length++] = m_text[m_at];
        word[length] = '\0';
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Reads "correct/asked" from the start of the word: whatever follows the two numbers is ignored, so
// "3/5x" holds 3 of 5. A word without two numbers, and a negative count, gives zero counts.
AnswerStat ReadEntry(const char* word, int index) {
    int correct = 0, asked = 0;
    if (std::sscanf(word, "%9d/%9d", &correct, &asked) != 2 || correct < 0 || asked < 0)
        correct = asked = 0;
    return {correct, asked, index};
}

// Reads the counts of a record's text into `stats`, and into `pStored` the number of questions its
// first line gives; false when the text is not a record.
bool ParseRecord(std::string_view text, std::vector<AnswerStat>& stats, int* pStored = nullptr) {
    Words words(text);
    char word[100];
    if (!words.Next(word) || std::strncmp(word, "'hkd", 4) != 0)
        return false;
    int stored = 0;
    std::sscanf(word + 4, "%9d", &stored);
    if (pStored)
        *pStored = stored;
    const std::size_t entries = std::min(stats.size(), static_cast<std::size_t>(std::max(0, stored)));
    for (std::size_t i = 0; i < entries && words.Next(word); ++i)
        stats[i] = ReadEntry(word, static_cast<int>(i));
    return true;
}

QString Shown(const std::string& fileName) {
    const QString name = FileNameFromBytes(QByteArray::fromStdString(fileName));
    return ShownFileName(name.mid(name.lastIndexOf('/') + 1));
}

// The reason after a message, in the program's brackets.
QString Because(const QString& reason) {
    return reason.isEmpty() ? QString() : QStringLiteral("（") + reason + QStringLiteral("）");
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

    const RecordReading reading =
        ReadAnswerRecord(m_strRecordFile, m_strQuestionsPath, m_nCount, m_pStats, RecordAccess::MayWrite);
    m_pRecordBase = m_pStats;
    if (!reading.notice.isEmpty())
        ShowMessage(reading.notice);
    if (reading.outcome == RecordReading::Read)
        return;
    if (reading.outcome == RecordReading::Unreadable) {
        ShowMessage(QStringLiteral("正解率ファイル「%1」を読めませんでした%"
                                   "2。読めるようになるまで、結果はそのファイルに保存しません")
                        .arg(Shown(m_strRecordFile), Because(reading.reason)));
        return;
    }

    ShowMessage(QStringLiteral("正解率を記録するファイルを作成します"));
    // A record another drill made meanwhile is kept: this drill's end adds to it.
    const std::string zeros = AnswerRecordText(m_pStats, m_nCount);
    QString reason;
    bool madeByAnother = false;
    const bool made = SafeUpdate(
        QByteArray::fromStdString(m_strRecordFile),
        [&](const CurrentContent& current, QString* why) -> std::optional<std::string> {
            std::vector<AnswerStat> counts(1);
            madeByAnother =
                current.read && ParseRecord(std::string_view(current.bytes.constData(),
                                                             static_cast<std::size_t>(current.bytes.size())),
                                            counts);
            if (madeByAnother)
                return std::nullopt;
            if (current.exists && !current.read) {
                *why = QString::fromLocal8Bit(std::strerror(current.error));
                return std::nullopt;
            }
            return zeros;
        },
        &reason, SaveKind::SideFile);
    if (!made && !madeByAnother)
        ShowMessage(QStringLiteral("ファイルを作れませんでした") + Because(reason));
}

void CKEPIRODoc::SaveAnswerRecord() {
    const int count = static_cast<int>(std::min<std::size_t>(m_pStats.size(), std::max(0, m_nCount)));
    // What this drill added to the counts it started from, by the questions as it read them.
    std::vector<AnswerStat> added(static_cast<std::size_t>(count));
    bool anything = false;
    for (std::size_t i = 0; i < added.size(); ++i) {
        const AnswerStat base = i < m_pRecordBase.size() ? m_pRecordBase[i] : AnswerStat{};
        added[i].m_nCorrect = std::max(0, m_pStats[i].m_nCorrect - base.m_nCorrect);
        added[i].m_nAsked = std::max(0, m_pStats[i].m_nAsked - base.m_nAsked);
        anything = anything || added[i].m_nAsked || added[i].m_nCorrect;
    }
    // Where those questions stand in the quiz as it is now: another program may have moved,
    // deleted or edited questions during the drill.
    std::vector<int> places(added.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i] = static_cast<int>(i);
    int nowCount = count;
    bool moved = false;
    std::vector<QuizQuestion> now;
    if (IdentityOf(FileNameBytes(m_strQuestionsPath)) != m_quizIdentity &&
        ReadQuizQuestions(m_strQuestionsPath, now)) {
        std::vector<QuizQuestion> drilled(
            m_pQuestions.begin(), m_pQuestions.begin() + std::min<std::size_t>(count, m_pQuestions.size()));
        places = PositionsByDigest(QuestionDigests(drilled), QuestionDigests(now));
        places.resize(added.size(), -1);
        nowCount = static_cast<int>(now.size());
        for (std::size_t i = 0; i < places.size() && !moved; ++i)
            moved = places[i] != static_cast<int>(i) || nowCount != count;
    }
    std::vector<AnswerStat> written;
    QString reason;
    const bool saved = SafeUpdate(
        QByteArray::fromStdString(m_strRecordFile),
        [&](const CurrentContent& current, QString* why) -> std::optional<std::string> {
            // Counts that cannot be read are not written over.
            if (current.exists && !current.read) {
                *why = QString::fromLocal8Bit(std::strerror(current.error));
                return std::nullopt;
            }
            written.assign(static_cast<std::size_t>(nowCount), AnswerStat{});
            for (std::size_t i = 0; i < written.size(); ++i)
                written[i].m_nIndex = static_cast<int>(i);
            if (current.read)
                ParseRecord(std::string_view(current.bytes.constData(),
                                             static_cast<std::size_t>(current.bytes.size())),
                            written);
            for (std::size_t i = 0; i < added.size(); ++i)
                if (places[i] >= 0) {
                    written[static_cast<std::size_t>(places[i])].m_nCorrect += added[i].m_nCorrect;
                    written[static_cast<std::size_t>(places[i])].m_nAsked += added[i].m_nAsked;
                }
            return AnswerRecordText(written, nowCount);
        },
        &reason, SaveKind::SideFile);
    if (!saved) {
        ShowMessage(QStringLiteral("正解率ファイルに保存できませんでした") + Because(reason));
        return;
    }
    // The drill's answers are in the record: a later save (after a review) adds only what follows.
    if (!moved && written.size() == m_pStats.size()) {
        m_pStats = written;
        m_pRecordBase = written;
    } else {
        m_pRecordBase = m_pStats;
    }
    if (moved && anything)
        ShowMessage(QStringLiteral(
            "ドリル中に問題ファイルが変更されました。正解率は、出題した問題の今の位置に記録しました"));
}

// The record file lies beside the quiz: the quiz file's name in lower case with ".kwz" turned into
// ".hkd". A name without ".kwz" gets ".hkd" appended, so the record is never the quiz itself. Where
// another file of the folder has the same name in lower case (Test.kwz beside test.kwz), the quiz
// whose name is not in lower case keeps its exact case in its record's name (Test.hkd), so that
// the two never share counts; a quiz alone under its name keeps the lower-case record it had.
std::string AnswerRecordFileName(const QString& quizPath) {
    const QFileInfo info(AbsoluteFileName(quizPath));
    // The quiz's name may hold bytes that are not UTF-8: the record's name keeps them.
    const std::string exact = FileNameBytes(info.fileName()).toStdString();
    const std::string lower = FileNameLower(exact);
    const std::string folder = FileNameBytes(info.absolutePath()).toStdString();
    bool keepCase = false;
    if (exact != lower)
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name != exact && FileNameLower(entry->d_name) == lower) {
                    keepCase = true;
                    break;
                }
            ::closedir(dir);
        }
    std::string name = keepCase ? exact : lower;
    bool replaced = false;
    for (std::size_t at = lower.find(".kwz"); at != std::string::npos; at = lower.find(".kwz", at + 4)) {
        name.replace(at, 4, ".hkd");
        replaced = true;
    }
    if (!replaced)
        name += ".hkd";
    return folder + "/" + name;
}

RecordReading ReadAnswerRecord(const std::string& recordFile, const QString& quizPath, int count,
                               std::vector<AnswerStat>& stats, RecordAccess access) {
    stats.assign(static_cast<std::size_t>(std::max(0, count)), AnswerStat{});
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i].m_nIndex = static_cast<int>(i);
    RecordReading reading;
    // A quiz editor's save cut off between the quiz and its record is finished first.
    const PairNote note = FinishQuizRecordPair(recordFile, quizPath, count, access);
    if (!note.notice.isEmpty()) {
        const std::string noteName = "." + Shown(recordFile).toStdString() + ".kepiro-pair";
        reading.notice = QStringLiteral("保存メモ「%1」は使いませんでした%2")
                             .arg(QString::fromStdString(noteName), Because(note.notice));
        std::fprintf(stderr, "kepiro: %s: the note %s was left alone: %s\n", recordFile.c_str(),
                     noteName.c_str(), note.notice.toLocal8Bit().constData());
    }
    if (note.record) {
        reading.outcome = ParseRecord(*note.record, stats, &reading.stored) ? RecordReading::Read
                                                                            : RecordReading::NotARecord;
        return reading;
    }
    QByteArray bytes;
    int error = 0;
    if (!RecordFile::Read(recordFile, bytes, error, &reading.reason)) {
        reading.outcome = error == ENOENT ? RecordReading::Missing : RecordReading::Unreadable;
        return reading;
    }
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    reading.outcome =
        ParseRecord(text, stats, &reading.stored) ? RecordReading::Read : RecordReading::NotARecord;
    return reading;
}

std::vector<AnswerStat> AnswerRecordCounts(std::string_view text, int count) {
    std::vector<AnswerStat> stats(static_cast<std::size_t>(std::max(0, count)));
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i].m_nIndex = static_cast<int>(i);
    ParseRecord(text, stats);
    return stats;
}
