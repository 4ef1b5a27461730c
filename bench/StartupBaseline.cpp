// The baselines of bench/startup-time: minimal Qt Widgets programs of the size of KEPIRO's first
// window (a menu bar and thirty controls), linking only Qt Widgets. Their start-up is what Qt itself
// needs to map such a window.
//
// bench_startup_baseline has Latin texts on controls placed at fixed places. bench_startup_baseline_ja
// (built with STARTUP_BASELINE_JAPANESE) is the same window as a Japanese program writes it: Japanese
// menus and captions, and a form in the dialog font whose controls a layout places, so that, as in
// KEPIRO, the form's font is measured before the window maps.
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
#ifdef STARTUP_BASELINE_JAPANESE
    const char* titles[] = {"ﾌｧｲﾙ(&F)", "システム(&S)", "ﾍﾙﾌﾟ(&H)"};
    const QString item = QStringLiteral("問題を開く(&%1)"), label = QStringLiteral("選択肢 %1"),
                  button = QStringLiteral("解答(&%1)");
#else
    const char* titles[] = {"&File", "&System", "&Help"};
    const QString item = QStringLiteral("Item %1"), label = QStringLiteral("Label %1"),
                  button = QStringLiteral("Button %1");
#endif
    for (const char* title : titles) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 4; ++i)
            menu->addAction(item.arg(i));
    }
    auto* form = new QWidget;
#ifdef STARTUP_BASELINE_JAPANESE
    form->setFont(QFont(QStringLiteral("IPAPGothic"), 12));
    auto* grid = new QGridLayout(form);
    for (int i = 0; i < 10; ++i) {
        grid->addWidget(new QLabel(label.arg(i)), i, 0);
        grid->addWidget(new QCheckBox(QString::number(i)), i, 1);
        grid->addWidget(new QPushButton(button.arg(i)), i, 2);
    }
#else
    for (int i = 0; i < 10; ++i) {
        (new QLabel(label.arg(i), form))->setGeometry(10, 10 + 30 * i, 200, 24);
        (new QCheckBox(QString::number(i), form))->setGeometry(220, 10 + 30 * i, 60, 24);
        (new QPushButton(button.arg(i), form))->setGeometry(290, 10 + 30 * i, 120, 24);
    }
#endif
    window.setCentralWidget(form);
    window.resize(1078, 750);
    window.show();
    return app.exec();
}
