// Opens the progress window on a made-up quiz with a record and four weeks of drills and saves a
// picture of it into the folder given as the first argument. scripts/screenshot-progress runs it
// under Xvfb.
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/CProgressDlg.h"
#include "results/DrillHistory.h"
#include "results/DrillResult.h"
#include "results/QuestionTableModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    // The temporary folder becomes XDG_DATA_HOME, so the history appended below and read by the
    // window lives there and is removed when main returns.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    // The picture goes to the folder given in argv[1], or to the current folder; argv[2] may name
    // the file.
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    const char* const subjects[] = {"江戸幕府を開いたのは誰か。",
                                    "光合成で作られる気体はどれか。",
                                    "次のうち素数をすべて選びなさい。",
                                    "「春はあけぼの」で始まる作品は。",
                                    "水の沸点は何度か。",
                                    "日本で一番長い川はどれか。",
                                    "三角形の内角の和は何度か。",
                                    "ＤＮＡの二重らせんを示したのは誰か。"};
    CKEPIRODoc doc;
    const QString quiz = home.filePath(QStringLiteral("一般常識.kwz"));
    doc.SetPathName(quiz);
    // No quiz file is written: the document is filled in memory and marked loaded by hand, with 24
    // questions drawn from 8 subjects.
    doc.m_bLoaded = 1;
    doc.m_nCount = 24;
    doc.m_pQuestions.assign(24, QuizQuestion{});
    QByteArray record = "'hkd24\r\n";
    for (int i = 0; i < 24; ++i) {
        doc.m_pQuestions[i].m_strText =
            ToCp932(QString::fromUtf8(subjects[i % 8]) + QStringLiteral("（その%1）\n二行目").arg(i / 8 + 1));
        // Questions where i % 7 == 3 are never asked. For example, i = 1 gives asked 3 and correct
        // 3 * (37 % 11) / 10 = 3 * 4 / 10 = 1.
        const int asked = i % 7 == 3 ? 0 : 2 + i % 5;
        const int correct = asked * ((i * 37) % 11) / 10;
        record += QByteArray::number(std::min(correct, asked)) + "/" + QByteArray::number(asked) + "\r\n";
    }
    const QString recordFile = home.filePath(QStringLiteral("一般常識.hkd"));
    QFile file(recordFile);
    file.open(QIODevice::WriteOnly);
    file.write(record);
    file.close();
    doc.m_strRecordFile = QFile::encodeName(recordFile).toStdString();

    // Fourteen drills two days apart starting four weeks ago, with the hour shifted by i % 3.
    const QDateTime start = QDateTime::currentDateTime().addDays(-28);
    const int scores[] = {40, 55, 100, 48, 62, 100, 70, 58, 74, 100, 81, 77, 100, 86};
    for (int i = 0; i < 14; ++i) {
        DrillHistoryRow row;
        row.finished = start.addSecs(i * 2 * 86400 + (i % 3) * 3600);
        row.quizPath = doc.GetPathName();
        row.title = doc.GetTitle();
        row.kind =
            scores[i] == 100 ? DrillKind::Review : (i % 4 == 3 ? DrillKind::Sequential : DrillKind::Random);
        row.positions = row.kind == DrillKind::Review ? 4 : 20;
        // For example, a random drill scoring 55 has 20 * 55 / 100 = 11 right.
        row.correct = row.positions * scores[i] / 100;
        row.score = scores[i];
        row.seconds = row.positions * 9;
        // Each drill's answers: the questions in turn, those of every seventh wrong or not known.
        for (int k = 0; k < row.positions; ++k) {
            const int q = (i * 5 + k) % 24;
            const AnswerResult result = (q + i) % 7 == 0      ? AnswerResult::Wrong
                                        : (q + i) % 11 == 0   ? AnswerResult::Unknown
                                        : q % 5 == 1 && i > 9 ? AnswerResult::Wrong
                                                              : AnswerResult::Right;
            // Each answer carries the digest of the question in memory, so the window can attach
            // it to that question.
            row.answers.push_back({q + 1, QuestionDigest(doc.m_pQuestions[q]), result});
        }
        DrillHistory::Append(row);
    }

    CProgressDlg* window = CProgressDlg::ShowProgress(nullptr);
    // Three rows chosen for a practice, as a learner would before pressing the button.
    window->m_pTable->selectRow(0);
    // Rows 0 and 2 end up selected together, using model rows as the table first shows them.
    window->m_pTable->selectionModel()->select(window->m_pModel->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The picture is taken 800 ms after the event loop starts, then the loop ends so main returns.
    QTimer::singleShot(800, window, [window, &out, argc, argv] {
        const QString name =
            out.filePath(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("progress.png"));
        const bool saved = window->grab().save(name);
        std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(name));
        QApplication::quit();
    });
    return QApplication::exec();
}
