// Drill start on a large quiz: the time from the end of the setup dialog to the first question's
// texts in the widgets, for a quiz of 10,000 questions and a random drill of 50.

#include "drill/CKEPIROView.h"
#include "drill/CModeSelectDlg.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuestions = 10000;
constexpr int kRuns = 15;

QString WriteQuiz(const QTemporaryDir& folder) {
    std::string bytes = std::to_string(kQuestions) + "\r\n";
    const std::string choice = ToCp932(QStringLiteral("選択肢"));
    const std::string text = ToCp932(QStringLiteral("問題文の一行目です。"));
    for (int i = 0; i < kQuestions; ++i) {
        bytes += "v1.1:2:5:1:1\r\n" + text + std::to_string(i) + "\r\n" + text + "\r\n";
        for (int k = 0; k < 5; ++k)
            bytes += choice + std::to_string(k) + "\r\n\r\n";
        bytes += ToCp932(QStringLiteral("解説")) + "\r\n";
    }
    QFile file(folder.filePath(QStringLiteral("large.kwz")));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

// Answers the setup dialog (random mode, 50 questions) and every message box as soon as they
// open, and notes when the setup dialog ended.
struct AutoAnswer {
    QTimer timer;
    Clock::time_point dialogEnd;
    AutoAnswer() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* setup = dynamic_cast<CModeSelectDlg*>(modal)) {
                setup->m_comboMode->setCurrentIndex(0);
                setup->OnOK();
                dialogEnd = Clock::now();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->accept();
            }
        });
        timer.start(0);
    }
};

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);

    const QString quiz = WriteQuiz(home);
    CKEPIRODoc doc;
    CKEPIROView view;
    view.m_pDocument = &doc;
    AutoAnswer answer;

    std::vector<double> total, drillStart;
    // The first run creates the record file; the runs after it read it, as every later drill does.
    for (int run = 0; run <= kRuns; ++run) {
        if (doc.OnOpenDocument(quiz) != CKEPIRODoc::OpenOutcome::Read || doc.m_bLoaded != 1 ||
            doc.m_nDrillCount != 50) {
            std::fprintf(stderr, "the quiz did not load as a random drill of 50\n");
            return 1;
        }
        const Clock::time_point loaded = Clock::now();
        view.OnInitialUpdate();
        const Clock::time_point shown = Clock::now();
        if (!view.m_pQuestionText->text().startsWith(QStringLiteral("第1問"))) {
            std::fprintf(stderr, "the first question is not on the screen\n");
            return 1;
        }
        if (run > 0) {
            total.push_back(Milliseconds(shown - answer.dialogEnd));
            drillStart.push_back(Milliseconds(shown - loaded));
        }
    }
    std::sort(total.begin(), total.end());
    std::sort(drillStart.begin(), drillStart.end());
    std::printf("drill start, %d questions, random drill of 50, %d runs\n", kQuestions, kRuns);
    std::printf("  setup dialog end to first question shown: median %.1f ms, min %.1f ms, max %.1f ms\n",
                total[total.size() / 2], total.front(), total.back());
    std::printf("    of which the drill start (record file, picks, arrangement, screen): median %.1f ms\n",
                drillStart[drillStart.size() / 2]);
    // The baseline is the 100 ms within which a response still feels instant.
    std::printf("  ratio to the 100 ms instant-response budget: %.2f\n", total[total.size() / 2] / 100.0);
    return 0;
}
