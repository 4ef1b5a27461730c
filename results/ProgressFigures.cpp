/*
 * Turns a quiz's questions, stored counts and recent drill answers into one row of figures per
 * question, then derives from those rows the rates, bands, orderings and texts that are shown.
 * QuestionFiguresOf builds the rows, ApplyRecentAnswers fills recent and lastAnswered by digest,
 * and the other functions read only the finished rows. Rates, bands and comparisons use integer
 * arithmetic, so rounding and band edges follow exact fractions.
 */
#include "results/ProgressFigures.h"

#include "platform/core/Texts.h"
#include "results/DrillResult.h"

#include <algorithm>
#include <tuple>

QString FirstLine(const std::string& text) {
    std::string_view line(text);
    // With no newline, find gives npos and substr keeps the whole text.
    line = line.substr(0, line.find('\n'));
    // Drops the CR of a CR LF ending.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return FromCp932(line);
}

bool RecordFitsQuiz(const RecordReading& reading, int questions) {
    return reading.outcome != RecordReading::Read || reading.stored == questions;
}

QString RecordMismatchText(int stored, int questions) {
    return QStringLiteral(
               "正解率ファイルの問題数（%1問）が問題ファイル（%2問）と合わないため、正解率は表示しません")
        .arg(stored)
        .arg(questions);
}

std::vector<QuestionFigures> QuestionFiguresOf(const std::vector<QuizQuestion>& questions,
                                               const std::vector<AnswerStat>& stats) {
    std::vector<QuestionFigures> rows(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        rows[i].number = static_cast<int>(i) + 1;
        rows[i].firstLine = FirstLine(questions[i].m_strText);
        rows[i].digest = QuestionDigest(questions[i]);
        // Missing statistics leave a row's counts at zero, and statistics beyond the last question
        // are ignored.
        if (i < stats.size()) {
            rows[i].correct = stats[i].m_nCorrect;
            rows[i].asked = stats[i].m_nAsked;
        }
    }
    return rows;
}

void ApplyRecentAnswers(std::vector<QuestionFigures>& rows,
                        const std::unordered_map<qint64, RecentAnswers>& recent) {
    for (QuestionFigures& row : rows) {
        const auto found = recent.find(row.digest);
        row.recent = found == recent.end() ? QString() : found->second.results;
        row.lastAnswered = found == recent.end() ? QString() : found->second.lastLocal;
    }
}

void AddRecentResult(QString& recent, AnswerResult result) {
    // Indexed by the enum's integer value, so this order must match AnswerResult's.
    static const char16_t letters[] = {u'R', u'W', u'U'};
    recent += QChar(letters[static_cast<int>(result)]);
    // Keeps only the newest five: "RRWWU" plus 'R' gives six letters, and removing one from the
    // front leaves "RWWUR".
    if (recent.size() > 5)
        recent.remove(0, recent.size() - 5);
}

QString RecentMarks(const QString& recent) {
    QString marks;
    for (QChar letter : recent)
        marks += letter == u'R' ? u'○' : letter == u'U' ? u'－' : u'×';
    return marks;
}

int RecentWrongs(const QString& recent) {
    return static_cast<int>(recent.size() - recent.count(u'R'));
}

bool MoreRecentlyWrong(const QuestionFigures& a, const QuestionFigures& b) {
    const bool aNone = a.recent.isEmpty(), bNone = b.recent.isEmpty();
    // A row with answers comes before one without.
    if (aNone != bNone)
        return bNone;
    const int aWrong = RecentWrongs(a.recent), bWrong = RecentWrongs(b.recent);
    if (aWrong != bWrong)
        return aWrong > bWrong;
    // From the newest answer back, the first place where one was wrong and the other right.
    for (qsizetype i = 1; i <= std::min(a.recent.size(), b.recent.size()); ++i) {
        const bool aRight = a.recent[a.recent.size() - i] == u'R',
                   bRight = b.recent[b.recent.size() - i] == u'R';
        if (aRight != bRight)
            return bRight;
    }
    return a.number < b.number;
}

std::vector<int> WeakestQuestions(const std::vector<QuestionFigures>& rows, int count) {
    std::vector<const QuestionFigures*> candidates;
    for (const QuestionFigures& row : rows)
        if (RecentWrongs(row.recent) > 0)
            candidates.push_back(&row);
    std::sort(candidates.begin(), candidates.end(), [](const QuestionFigures* a, const QuestionFigures* b) {
        const int aWrong = RecentWrongs(a->recent), bWrong = RecentWrongs(b->recent);
        if (aWrong != bWrong)
            return aWrong > bWrong;
        return WeakerThan(*a, *b);
    });
    // A negative count becomes zero and returns no questions.
    candidates.resize(std::min(candidates.size(), static_cast<std::size_t>(std::max(count, 0))));
    std::vector<int> indices;
    for (const QuestionFigures* row : candidates)
        indices.push_back(row->number - 1);
    return indices;
}

int RateTenths(int correct, int asked) {
    if (asked <= 0)
        return -1;
    // Integer arithmetic: no binary fraction decides a half.
    const long long a = asked;
    // Doubling both sides rounds half up. 2 of 3 gives (4000 + 3) / 6 = 667; 1 of 16 (62.5 tenths)
    // gives 2016 / 32 = 63.
    return static_cast<int>((2000LL * correct + a) / (2 * a));
}

QString RateText(int correct, int asked) {
    const int tenths = RateTenths(correct, asked);
    if (tenths < 0)
        return {};
    // For example, 667 becomes "66.7".
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

int RateBand(int correct, int asked) {
    if (asked <= 0)
        return 0;
    // rate < 20 % exactly when correct * 5 < asked, and so on for each fifth.
    const long long fifths = 5LL * std::max(0, correct) / asked;
    return 1 + static_cast<int>(std::min<long long>(fifths, 4));
}

std::array<int, kRateBandCount> CountRateBands(const std::vector<QuestionFigures>& rows) {
    std::array<int, kRateBandCount> counts{};
    for (const QuestionFigures& row : rows)
        ++counts[static_cast<std::size_t>(RateBand(row.correct, row.asked))];
    return counts;
}

QString RateBandLabel(int band) {
    if (band <= 0)
        return QStringLiteral("未出題");
    if (band >= 5)
        return QStringLiteral("80-100");
    // Band 2 gives "20-39".
    return QStringLiteral("%1-%2").arg((band - 1) * 20).arg((band - 1) * 20 + 19);
}

bool WeakerThan(const QuestionFigures& a, const QuestionFigures& b) {
    const bool aNever = a.asked <= 0, bNever = b.asked <= 0;
    if (aNever != bNever)
        return aNever;
    if (!aNever) {
        // a.correct / a.asked against b.correct / b.asked without rounding.
        const long long left = 1LL * a.correct * b.asked, right = 1LL * b.correct * a.asked;
        if (left != right)
            return left < right;
        if (a.asked != b.asked)
            return a.asked < b.asked;
    }
    return a.number < b.number;
}

QString SummaryText(const ProgressSummary& s) {
    // For example, 3723 seconds reads 1時間2分3秒.
    const long long hours = s.seconds / 3600, minutes = s.seconds / 60 % 60, seconds = s.seconds % 60;
    QString time = hours > 0     ? QStringLiteral("%1時間%2分%3秒").arg(hours).arg(minutes).arg(seconds)
                   : minutes > 0 ? QStringLiteral("%1分%2秒").arg(minutes).arg(seconds)
                                 : QStringLiteral("%1秒").arg(seconds);
    QString rate = QStringLiteral("-");
    if (s.asked > 0) {
        // Uses the same half-up rounding as RateTenths, in long long because the totals span every
        // question.
        const long long tenths = (2000LL * s.correct + s.asked) / (2 * s.asked);
        rate = QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
    }
    return QStringLiteral("出題済み %1/%2問　正解率 %3　ドリル %4回　合計 %5")
        .arg(s.askedQuestions)
        .arg(s.questions)
        .arg(rate)
        .arg(s.drills)
        .arg(time);
}

QString TimeAxisFormat(const QDateTime& first, const QDateTime& last, int ticks) {
    QString format =
        first.date().year() == last.date().year() ? QStringLiteral("MM/dd") : QStringLiteral("yyyy/MM/dd");
    // The seconds between neighbouring labels. With three days and 5 ticks, that is 259200 / 4 =
    // 64800, under a day, so the time is added. One tick or fewer divides by 1.
    const qint64 step = first.secsTo(last) / std::max(ticks - 1, 1);
    if (step < 24 * 3600)
        format += QStringLiteral(" HH:mm");
    return format;
}
