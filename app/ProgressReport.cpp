#include "app/ProgressReport.h"

#include "platform/core/FileName.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuestionDigest.h"
#include "quiz/QuizFile.h"
#include "results/AnswerRecord.h"
#include "results/DrillHistory.h"
#include "results/ProgressFigures.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

int PrintQuizStats(const QString& path, QTextStream& out) {
    const QString absolute = AbsoluteFileName(path);
    CKEPIRODoc doc;
    // As in every mode: 2 for a file that cannot be read, 1 for one the reader rejects.
    const int read = ReadQuizFile(absolute, doc);
    if (read == 1)
        std::fprintf(stderr, "kepiro: %s is not a quiz file\n", ShownFileName(path).toUtf8().constData());
    if (read != 0)
        return read;

    std::vector<AnswerStat> stats;
    // A command that shows counts writes nothing, not even a cut-off pair save's record.
    const RecordReading reading =
        ReadAnswerRecord(AnswerRecordFileName(absolute), absolute, static_cast<int>(doc.m_pQuestions.size()),
                         stats, RecordAccess::ReadOnly);
    if (reading.outcome == RecordReading::Unreadable) {
        std::fprintf(stderr, "kepiro: %s: the record cannot be read: %s\n",
                     ShownFileName(path).toUtf8().constData(), reading.reason.toLocal8Bit().constData());
        return 2;
    }
    const int questions = static_cast<int>(doc.m_pQuestions.size());
    if (!RecordFitsQuiz(reading, questions)) {
        // Counts by position of another version of the quiz: none is shown rather than wrong ones.
        std::fprintf(stderr,
                     "kepiro: %s: the record holds %d questions, the quiz %d: its counts are not shown\n",
                     ShownFileName(path).toUtf8().constData(), reading.stored, questions);
        stats.clear();
    }
    out << "no\tcorrect\tasked\trate\tquestion\n";
    for (const QuestionFigures& row : QuestionFiguresOf(doc.m_pQuestions, stats)) {
        // A tab inside the question would start a column of its own.
        QString question = row.firstLine;
        question.replace(u'\t', u' ');
        out << row.number << '\t' << row.correct << '\t' << row.asked << '\t'
            << RateText(row.correct, row.asked) << '\t' << question << '\n';
    }
    out.flush();
    return 0;
}

int PrintDrillHistory(const QString& path, QTextStream& out) {
    bool ok = true;
    const std::vector<DrillHistoryRow> drills =
        DrillHistory::ForQuiz(AbsoluteFileName(path), DrillHistory::DefaultPath(), &ok);
    if (!ok) {
        std::fprintf(stderr, "kepiro: cannot read the drill history %s\n",
                     DrillHistory::DefaultPath().toUtf8().constData());
        return 2;
    }
    out << "date\tmode\tpositions\tcorrect\tscore\tseconds\n";
    for (const DrillHistoryRow& drill : drills)
        out << drill.finished.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t'
            << DrillKindName(drill.kind) << '\t' << drill.positions << '\t' << drill.correct << '\t'
            << drill.score << '\t' << drill.seconds << '\n';
    out.flush();
    return 0;
}

int PrintAnswerHistory(const QString& path, QTextStream& out) {
    bool ok = true;
    const QString absolute = AbsoluteFileName(path);
    const std::vector<AnswerHistoryRow> answers =
        DrillHistory::AnswersForQuiz(absolute, DrillHistory::DefaultPath(), &ok);
    if (!ok) {
        std::fprintf(stderr, "kepiro: cannot read the drill history %s\n",
                     DrillHistory::DefaultPath().toUtf8().constData());
        return 2;
    }
    // Each answer's question is found in the quiz as it is now by its digest, so that the numbers
    // are those --stats and the drill show after the quiz was edited.
    std::vector<QuizQuestion> questions;
    if (!answers.empty() && !ReadQuizQuestions(absolute, questions))
        std::fprintf(stderr, "kepiro: %s cannot be read as a quiz: no answer has a question number now\n",
                     ShownFileName(path).toUtf8().constData());
    const DigestPlaces places = PlacesByDigest(QuestionDigests(questions));
    out << "date\tdrill\tquestion\tresult\tasked_as\n";
    for (const AnswerHistoryRow& answer : answers) {
        const int now = NearestPlace(places, answer.digest, answer.question - 1);
        out << answer.answeredLocal << '\t' << answer.drill << '\t'
            << (now < 0 ? QStringLiteral("-") : QString::number(now + 1)) << '\t'
            << AnswerResultName(answer.result) << '\t' << answer.question << '\n';
    }
    out.flush();
    return 0;
}
