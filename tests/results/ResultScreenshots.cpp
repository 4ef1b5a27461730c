// Prints one answer page to a PDF file, opens the explanation dialog and both results dialogs on a
// made-up drill and saves a picture of each into the folder given as the first argument.
// scripts/screenshot-results runs it under Xvfb.
#include "platform/core/Texts.h"
#include "print/PrintLayout.h"
#include "quiz/CKEPIRODoc.h"
#include "results/CAnswerExplainDlg.h"
#include "results/CResultButtonsDlg.h"
#include "results/CResultPickDlg.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

// Sets up a drill of `count` questions in `mode`. Each question has the same three choices and two
// answers. Stats indices and order run 0 to count-1. The questions at indices 1, 5, 9 and so on
// are marked wrong, so 23 questions give 6 wrong and 17 right.
void FillDrill(CKEPIRODoc& doc, int count, int mode) {
    doc.m_nCount = count;
    doc.m_nMode = mode;
    doc.m_nDrillCount = count;
    doc.m_pQuestions.assign(count, QuizQuestion{});
    doc.m_pStats.assign(count, AnswerStat{});
    doc.m_pOrder.assign(count, 0);
    doc.m_pCorrect.assign(count, 1);
    for (int i = 0; i < count; ++i) {
        QuizQuestion& q = doc.m_pQuestions[i];
        q.m_strText = ToCp932(
            QStringLiteral("第%1の問い：次のうち偶数をすべて選びなさい。\n（二つ選ぶこと）\n").arg(i + 1));
        q.m_strChoice[0] = ToCp932(QStringLiteral("2"));
        q.m_strChoice[1] = ToCp932(QStringLiteral("4"));
        q.m_strChoice[2] = ToCp932(QStringLiteral("7"));
        q.m_strExplanation = ToCp932(QStringLiteral(
            "2と4は2で割り切れます。\n7は奇数です。\n偶数とは2で割り切れる整数のことです。\n"));
        q.m_nAnswers = 2;
        doc.m_pStats[i].m_nIndex = i;
        doc.m_pOrder[i] = i;
        doc.m_pCorrect[i] = i % 4 == 1 ? 0 : 1;
    }
    // The start time is set 83 seconds back, so the elapsed time is about 83 seconds.
    doc.m_tStart = std::time(nullptr) - 83;
}

// Saves a picture of the dialog once it shows, then ends it with `code`.
void ShootWhenShown(QDialog& dialog, const QString& file, int code) {
    // The timer starts before DoModal and fires once the modal loop runs events. Because it is
    // parented to the dialog, it is dropped if the dialog goes first. done(code) ends the modal
    // loop, so DoModal returns and main moves on.
    QTimer::singleShot(500, &dialog, [&dialog, file, code] {
        bool saved = dialog.grab().save(file);
        std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
        dialog.done(code);
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Pictures go to the first argument, read as local 8-bit text, or else to the current folder.
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QTemporaryDir records;
    CKEPIRODoc doc;
    // The record file points into a temporary folder that is deleted when main returns.
    doc.m_strRecordFile = QFile::encodeName(records.filePath(QStringLiteral("shots.hkd"))).toStdString();

    FillDrill(doc, 23, 0);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("answer-page.pdf")));
        // Prints only question index 3. The printer lives in its own block, so it is destroyed
        // before any dialog opens.
        PrintAnswerPage(printer, doc.m_pQuestions[3]);
        std::printf("saved %s\n", qPrintable(printer.outputFileName()));
    }
    {
        CAnswerExplainDlg explain(3);
        ShootWhenShown(explain, out.filePath(QStringLiteral("answer-explain.png")), 1);
        explain.DoModal();
    }
    {
        CResultButtonsDlg buttons;
        // The results dialogs are ended with 16 and the explanation dialog with 1.
        ShootWhenShown(buttons, out.filePath(QStringLiteral("result-buttons.png")), 16);
        buttons.DoModal();
    }
    // Refills the drill with 50 questions for a second picture of the buttons dialog. A
    // 120-question drill in mode 1 follows for the pick dialog.
    FillDrill(doc, 50, 0);
    {
        CResultButtonsDlg buttons;
        ShootWhenShown(buttons, out.filePath(QStringLiteral("result-buttons-50.png")), 16);
        buttons.DoModal();
    }
    FillDrill(doc, 120, 1);
    {
        CResultPickDlg pick;
        ShootWhenShown(pick, out.filePath(QStringLiteral("result-pick.png")), 16);
        pick.DoModal();
    }
    return 0;
}
