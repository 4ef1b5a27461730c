// The baseline of bench/startup-time: a minimal Qt Widgets program of the size of KEPIRO's first
// window (a menu bar and thirty controls), linking only Qt Widgets. Its start-up is what Qt itself
// needs to map such a window.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char* title : {"&File", "&System", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 4; ++i)
            menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    auto* form = new QWidget;
    for (int i = 0; i < 10; ++i) {
        (new QLabel(QStringLiteral("Label %1").arg(i), form))->setGeometry(10, 10 + 30 * i, 200, 24);
        (new QCheckBox(QStringLiteral("%1").arg(i), form))->setGeometry(220, 10 + 30 * i, 60, 24);
        (new QPushButton(QStringLiteral("Button %1").arg(i), form))->setGeometry(290, 10 + 30 * i, 120, 24);
    }
    window.setCentralWidget(form);
    window.resize(1078, 750);
    window.show();
    return app.exec();
}
