// kepiro's own windows on a real X server, for the screen-fit end-to-end test: opens the quiz named
// on the command line, and for each window that shows (setup, question screen, results,
// explanation) reports its X window and where its buttons stand inside it, in device pixels, then
// waits for a line on standard input while the test measures the window and acts on it. It also
// reports whether answering a question told the focused control of the next one.

#include "app/CKEPIROApp.h"
#include "app/CMainFrame.h"
#include "drill/CKEPIROView.h"
#include "drill/CModeSelectDlg.h"
#include "results/CAnswerExplainDlg.h"
#include "results/CResultButtonsDlg.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

void Print(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString Name(QAbstractButton* button) {
    QString name = button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
    name.remove(u'&');
    name.replace(u' ', u'_');
    return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
}

// The window, and every button that it shows, in the window's device pixels, with 1 when the
// button shows whole (not scrolled away or cut); then the test's turn.
void Report(const QString& tag, QWidget* window) {
    WaitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000);
    const qreal ratio = window->devicePixelRatioF();
    Print(QStringLiteral("window %1 %2").arg(tag).arg(window->winId()));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
        const bool whole = button->visibleRegion().boundingRect() == button->rect();
        Print(QStringLiteral("button %1 %2 %3 %4 %5 %6")
                  .arg(Name(button))
                  .arg(qRound(place.x() * ratio))
                  .arg(qRound(place.y() * ratio))
                  .arg(qRound(place.width() * ratio))
                  .arg(qRound(place.height() * ratio))
                  .arg(whole ? 1 : 0));
    }
    Print(QStringLiteral("ready"));
    std::string answer;
    std::getline(std::cin, answer);
}

void ClickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

std::vector<std::pair<QObject*, QString>> g_descriptionChanges;

void RecordDescriptionChange(QAccessibleEvent* event) {
    if (event->type() == QAccessible::DescriptionChanged && event->accessibleInterface())
        g_descriptionChanges.emplace_back(event->object(),
                                          event->accessibleInterface()->text(QAccessible::Description));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QTimer::singleShot(90000, [] {
        Print(QStringLiteral("timeout"));
        std::exit(3);
    });

    std::set<QWidget*> seen;
    bool explainSeen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (seen.count(modal)) {
            // Back on the results after the explanation closed: end the program.
            if (explainSeen && dynamic_cast<CResultButtonsDlg*>(modal)) {
                explainSeen = false;
                Print(QStringLiteral("explain-closed"));
                ClickLater(modal->findChild<QPushButton*>(QStringLiteral("3")));
            }
            return;
        }
        seen.insert(modal);
        if (auto* setup = dynamic_cast<CModeSelectDlg*>(modal)) {
            Report(QStringLiteral("setup"), setup);
            ClickLater(setup->m_buttonOK);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ClickLater(box->buttons().constFirst());
        } else if (auto* results = dynamic_cast<CResultButtonsDlg*>(modal)) {
            Report(QStringLiteral("results"), results);
            ClickLater(results->findChild<QPushButton*>(QStringLiteral("1021")));
        } else if (auto* explain = dynamic_cast<CAnswerExplainDlg*>(modal)) {
            explainSeen = true;
            // The test closes it through the window manager meanwhile.
            Report(QStringLiteral("explain"), explain);
        }
    });
    poll.start(20);

    CKEPIROApp kepiro;
    kepiro.m_bUpdateShellDatabases = false;
    if (!kepiro.InitInstance({QStringLiteral("kepiro"), QString::fromLocal8Bit(argv[1])}))
        return 2;
    CKEPIROView* view = kepiro.m_pView;
    Report(QStringLiteral("question"), kepiro.m_pMainWnd);

    QAccessible::installUpdateHandler(RecordDescriptionChange);
    Print(QStringLiteral("accessibility %1")
              .arg(QAccessible::isActive() ? QStringLiteral("active") : QStringLiteral("inactive")));
    view->m_pAnswerButton->setFocus();
    view->m_pAnswerButton->click();
    QWidget* focus = QApplication::focusWidget();
    QString told = QStringLiteral("none");
    for (const auto& [object, description] : g_descriptionChanges)
        if (object == focus)
            told = description.section(u'\n', 0, 0);
    QAccessible::installUpdateHandler(nullptr);
    Print(QStringLiteral("announced %1").arg(told));

    ClickLater(view->m_pStopButton);
    return QApplication::exec();
}
