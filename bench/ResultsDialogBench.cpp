// A drill's end: the time from the last answer to the results dialog painted on the screen, the
// first time in a process and later, against a plain dialog of 50 buttons opened the same way as
// the baseline. Each figure is the median over fresh processes: the program started on a quiz of
// 50 questions, its window shown for a second (as a learner reads the first question), then drills
// of 50 positions answered one after another. Also prints when the dialog is idle again, that is
// when the record and the drill history have been written.
//
//   bench_results_dialog                 runs the children and prints the figures
//   bench_results_dialog --child KIND    one process: KIND is grid, picker or baseline

#include "app/CKEPIROApp.h"
#include "drill/CKEPIROView.h"
#include "drill/CModeSelectDlg.h"
#include "platform/core/Texts.h"
#include "quiz/CKEPIRODoc.h"
#include "results/CResultButtonsDlg.h"
#include "results/CResultPickDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuestions = 50;
constexpr int kLaterDrills = 7;
constexpr int kProcesses = 9;
// How long the main window shows before the drill ends, in the first drill of a process.
constexpr int kReadingMs = 1000;
// How long the question screen stays before the last answer of every drill.
constexpr int kBeforeLastAnswerMs = 50;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes when the first window that `wanted` picks has been painted: its first expose event is
// delivered here, the painting and the flush to the screen run inside it, and the time is taken as
// it returns. Then closes the dialog from the event loop, after whatever the dialog queued as it
// painted, and notes that time too.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(std::function<bool(QWidget*)> wanted) : m_wanted(std::move(wanted)) {
        qApp->installEventFilter(this);
    }
    ~PaintProbe() override { qApp->removeEventFilter(this); }

    Clock::time_point painted{}, idle{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || painted != Clock::time_point{} || !watched->isWindowType())
            return false;
        QWidget* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == watched && m_wanted(top))
                dialog = top;
        if (!dialog || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        watched->event(event);
        painted = Clock::now();
        QTimer::singleShot(0, dialog, [this, dialog] {
            idle = Clock::now();
            static_cast<QDialog*>(dialog)->done(1);
        });
        return true;
    }

private:
    std::function<bool(QWidget*)> m_wanted;
};

QString WriteQuiz(const QString& folder) {
    std::string bytes = std::to_string(kQuestions) + "\r\n";
    for (int i = 1; i <= kQuestions; ++i)
        bytes += "v1.1:1:2:0:1\r\n" + ToCp932(QStringLiteral("問%1の本文です。").arg(i)) + "\r\n" +
                 ToCp932(QStringLiteral("正")) + "\r\n\r\n" + ToCp932(QStringLiteral("誤")) + "\r\n\r\n";
    QFile file(folder + QStringLiteral("/drill.kwz"));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

struct Timing {
    double painted, idle;
};

// The program on the quiz: every drill is answered right to its last position, whose answer is
// timed; the results dialog ends with 復習, which after a perfect drill ends the drill.
std::vector<Timing> RunDrills(const QString& quiz, int mode) {
    QTimer setup;
    QObject::connect(&setup, &QTimer::timeout, [mode] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* dialog = dynamic_cast<CModeSelectDlg*>(modal)) {
            dialog->m_comboMode->setCurrentIndex(mode);
            dialog->m_checkBeep->setChecked(false);
            dialog->OnOK();
        } else if (auto* box = qobject_cast<QDialog*>(modal)) {
            // "正解率を記録するファイルを作成します" when the record is made.
            box->accept();
        }
    });
    // The setup dialog and the messages are answered while a quiz opens, and left alone while a drill
    // is timed.
    setup.start(5);
    CKEPIROApp app;
    app.m_bUpdateShellDatabases = false;
    std::vector<Timing> timings;
    if (!app.InitInstance({QStringLiteral("kepiro"), quiz}))
        return timings;
    setup.stop();
    RunEventLoopFor(kReadingMs);
    CKEPIROView& view = *app.m_pView;
    const CKEPIRODoc& doc = *app.m_pDocument;
    for (int drill = 0; drill <= kLaterDrills; ++drill) {
        if (drill > 0) {
            setup.start(5);
            const CKEPIRODoc::OpenOutcome opened = app.OpenDocumentFile(quiz);
            setup.stop();
            if (opened != CKEPIRODoc::OpenOutcome::Read)
                return {};
        }
        if (doc.m_nMode != mode || doc.m_nDrillCount < 1) {
            std::fprintf(stderr, "the drill did not start in mode %d\n", mode);
            return {};
        }
        PaintProbe probe([](QWidget* w) {
            return dynamic_cast<CResultButtonsDlg*>(w) || dynamic_cast<CResultPickDlg*>(w);
        });
        Clock::time_point answered{};
        while (view.DrillRunning()) {
            const bool last = view.m_nCurrent == doc.m_nDrillCount - 1;
            const int correctAt = doc.m_pAnswerPos[view.m_nCurrent] & 15;
            correctAt == 0 ? view.OnChoice1() : view.OnChoice2();
            if (last) {
                // A learner answers the last question on a screen already drawn, with nothing else
                // waiting to run.
                RunEventLoopFor(kBeforeLastAnswerMs);
                answered = Clock::now();
            }
            view.OnAnswer();
        }
        if (probe.painted == Clock::time_point{}) {
            std::fprintf(stderr, "no results dialog was painted\n");
            return {};
        }
        timings.push_back({Ms(probe.painted - answered), Ms(probe.idle - answered)});
    }
    return timings;
}

// The baseline: a main window of the same size, then a dialog of 50 buttons in the results grid's
// places, made and opened the way the results dialog is.
std::vector<Timing> RunBaseline() {
    QMainWindow main;
    main.resize(640, 480);
    main.show();
    RunEventLoopFor(kReadingMs);
    std::vector<Timing> timings;
    for (int drill = 0; drill <= kLaterDrills; ++drill) {
        PaintProbe probe([](QWidget* w) { return w->objectName() == QStringLiteral("baseline"); });
        RunEventLoopFor(kBeforeLastAnswerMs);
        const Clock::time_point answered = Clock::now();
        QDialog dialog(&main);
        dialog.setObjectName(QStringLiteral("baseline"));
        dialog.setFixedSize(510, 290);
        for (int k = 0; k < 50; ++k) {
            auto* button = new QPushButton(QString::asprintf("%2d:", k + 1) + QStringLiteral("○"), &dialog);
            button->setGeometry(5 + 50 * (k % 10), 5 + 50 * (k / 10), 45, 45);
        }
        dialog.exec();
        if (probe.painted == Clock::time_point{})
            return {};
        timings.push_back({Ms(probe.painted - answered), Ms(probe.idle - answered)});
    }
    return timings;
}

int Child(int argc, char** argv, const QString& kind) {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication application(argc, argv);
    const std::vector<Timing> timings =
        kind == QStringLiteral("baseline")
            ? RunBaseline()
            : RunDrills(qEnvironmentVariable("KEPIRO_BENCH_QUIZ"), kind == QStringLiteral("picker") ? 1 : 0);
    if (timings.size() != kLaterDrills + 1)
        return 1;
    std::vector<double> painted, idle;
    for (std::size_t i = 1; i < timings.size(); ++i) {
        painted.push_back(timings[i].painted);
        idle.push_back(timings[i].idle);
    }
    std::printf("%.3f %.3f %.3f %.3f\n", timings[0].painted, timings[0].idle, Median(painted), Median(idle));
    return 0;
}

struct Figures {
    std::vector<double> firstPainted, firstIdle, laterPainted, laterIdle;
};

bool RunChild(const QString& kind, const QProcessEnvironment& env, Figures* figures) {
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    double values[4];
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lf", &values[0], &values[1],
                    &values[2], &values[3]) != 4)
        return false;
    if (figures) {
        figures->firstPainted.push_back(values[0]);
        figures->firstIdle.push_back(values[1]);
        figures->laterPainted.push_back(values[2]);
        figures->laterIdle.push_back(values[3]);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    // The quiz, its record, the profile and the drill history live on the disk the build is on, so
    // that the record's and the database's syncs cost what they cost a learner.
    QTemporaryDir home(QCoreApplication::applicationDirPath() + QStringLiteral("/bench-results-XXXXXX"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("KEPIRO_BENCH_QUIZ"), WriteQuiz(home.path()));
    // Without a display the windows are drawn off the screen.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // A drill before the timed ones makes the record and the history database, as a learner's
    // earlier drills did.
    if (!RunChild(QStringLiteral("grid"), env, nullptr)) {
        std::fprintf(stderr, "the first drill failed\n");
        return 1;
    }
    const QString kinds[] = {QStringLiteral("baseline"), QStringLiteral("grid"), QStringLiteral("picker")};
    Figures figures[3];
    // The kinds take turns, so that whatever else the machine does falls on all of them alike.
    for (int run = 0; run < kProcesses; ++run)
        for (int k = 0; k < 3; ++k)
            if (!RunChild(kinds[k], env, &figures[k])) {
                std::fprintf(stderr, "a %s process failed\n", kinds[k].toUtf8().constData());
                return 1;
            }

    const double baseFirst = Median(figures[0].firstPainted), baseLater = Median(figures[0].laterPainted);
    std::printf("last answer to results dialog painted, median of %d processes (%s)\n", kProcesses,
                env.contains(QStringLiteral("QT_QPA_PLATFORM"))
                    ? env.value(QStringLiteral("QT_QPA_PLATFORM")).toUtf8().constData()
                    : "the display's platform");
    std::printf("  %-34s %10s %10s   %10s %10s\n", "", "first", "ratio", "later", "ratio");
    const char* names[] = {"baseline: plain dialog, 50 buttons", "results grid (random drill of 50)",
                           "results picker (sequential, 50)"};
    for (int k = 0; k < 3; ++k) {
        const double first = Median(figures[k].firstPainted), later = Median(figures[k].laterPainted);
        std::printf("  %-34s %7.1f ms %9.2fx   %7.1f ms %9.2fx\n", names[k], first, first / baseFirst, later,
                    later / baseLater);
    }
    std::printf("last answer to the dialog idle again (record and history written)\n");
    for (int k = 1; k < 3; ++k)
        std::printf("  %-34s %7.1f ms %10s   %7.1f ms\n", names[k], Median(figures[k].firstIdle), "",
                    Median(figures[k].laterIdle));
    return 0;
}
