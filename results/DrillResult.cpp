/*
 * Turns a finished drill's document state into its results line, its perfect-score sound and its
 * history row. DrillTimeScore scores CountCorrect against m_nDrillCount, and the caller hands that
 * same score and `now` to AddToDrillHistory. The drill kind and the "わかりません" marks come from
 * CKEPIROView::s_pCurrent, which may be null. Without it, the kind falls back to the document's
 * mode and no answer is Unknown. The row is written through HistoryModule first, then passed to an
 * open progress window.
 */
#include "results/DrillResult.h"

#include "drill/CKEPIROView.h"
#include "platform/core/FileName.h"
#include "quiz/CKEPIRODoc.h"
#include "results/HistoryModule.h"
#include "sound/SoundFile.h"

#include <QFileInfo>
#include <algorithm>

int ScorePercent(int nCorrect, int nCount) {
    if (nCount <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(nCorrect) / static_cast<double>(nCount) * 100);
}

QString TimeScoreText(long nSeconds, int nScore) {
    return QString::asprintf("%ld秒:%3d点", nSeconds, nScore);
}

int CountCorrect(const CKEPIRODoc& doc) {
    // Only positions inside both the drill and m_pCorrect are read, and only the value 1 counts as
    // correct.
    int n = std::min<int>(doc.m_nDrillCount, static_cast<int>(doc.m_pCorrect.size()));
    int c = 0;
    for (int k = 0; k < n; ++k)
        c += doc.m_pCorrect[k] == 1;
    return c;
}

QString DrillTimeScore(const CKEPIRODoc& doc, std::time_t now, int* pScore) {
    int score = ScorePercent(CountCorrect(doc), doc.m_nDrillCount);
    if (pScore)
        *pScore = score;
    // Elapsed time is now minus m_tStart: a start at 1000 and a `now` of 1083 with score 57 gives
    // "83秒: 57点", since %3d pads to three places.
    return TimeScoreText(static_cast<long>(now - doc.m_tStart), score);
}

bool PlayFanfareIfPerfect(const CKEPIRODoc& doc, int nScore) {
    CKEPIROView* view = CKEPIROView::s_pCurrent;
    // No sound plays below 100, with the sound option off, or without a current view.
    if (nScore != 100 || !doc.m_bBeep || !view)
        return false;
    view->PlayWave(SoundFile(view->m_strProgramDir, QStringLiteral("AllOK.wav")));
    return true;
}

QString DrillQuizPath(const CKEPIRODoc& doc) {
    // An untitled document made by the new-document command has no path name, so the file its
    // questions came from is used.
    return doc.GetPathName().isEmpty() ? doc.m_strQuestionsPath : doc.GetPathName();
}

std::vector<DrillAnswer> DrillAnswers(const CKEPIRODoc& doc, const std::vector<std::int32_t>& dontKnow) {
    // Taking the smallest of the three sizes keeps the indexing of m_pOrder and m_pCorrect within
    // range.
    const int positions = std::min(
        {doc.m_nDrillCount, static_cast<int>(doc.m_pCorrect.size()), static_cast<int>(doc.m_pOrder.size())});
    std::vector<DrillAnswer> answers;
    for (int j = 0; j < positions; ++j) {
        const int q = doc.m_pOrder[j];
        // A position outside the quiz showed no question.
        if (q < 0 || q >= static_cast<int>(doc.m_pQuestions.size()))
            continue;
        // Right wins over Unknown: a position with m_pCorrect 1 is Right whatever dontKnow holds,
        // and a position past dontKnow's end is Wrong.
        const AnswerResult result = doc.m_pCorrect[j] == 1 ? AnswerResult::Right
                                    : j < static_cast<int>(dontKnow.size()) && dontKnow[j] == 1
                                        ? AnswerResult::Unknown
                                        : AnswerResult::Wrong;
        // Question numbers count from 1, so quiz index 4 is stored as question 5.
        answers.push_back({q + 1, QuestionDigest(doc.m_pQuestions[q]), result});
    }
    return answers;
}

void AddToDrillHistory(const CKEPIRODoc& doc, std::time_t now, int nScore) {
    const CKEPIROView* view = CKEPIROView::s_pCurrent;
    DrillHistoryRow row;
    row.finished = QDateTime::fromSecsSinceEpoch(now);
    row.quizPath = DrillQuizPath(doc);
    // An untitled document's drill is listed under the name of the quiz it came from.
    row.title = doc.GetPathName().isEmpty() && !row.quizPath.isEmpty()
                    ? ShownFileName(QFileInfo(row.quizPath).fileName())
                    : doc.GetTitle();
    // Review is checked before Practice. Mode 0 is Random and any other mode is Sequential.
    row.kind = view && view->m_bReview     ? DrillKind::Review
               : view && view->m_bPractice ? DrillKind::Practice
               : doc.m_nMode == 0          ? DrillKind::Random
                                           : DrillKind::Sequential;
    // A negative drill count gives 0 positions, and a count beyond m_pCorrect is cut to its size.
    row.positions = std::clamp(doc.m_nDrillCount, 0, static_cast<int>(doc.m_pCorrect.size()));
    row.correct = CountCorrect(doc);
    row.score = nScore;
    row.seconds = static_cast<qint64>(now - doc.m_tStart);
    row.answers = DrillAnswers(doc, view ? view->m_pDontKnow : std::vector<std::int32_t>{});
    // The row is stored before the progress window sees it, so a refresh there would read it back
    // too.
    HistoryModule::Append(row);
    HistoryModule::AddDrillIfOpen(row);
}
