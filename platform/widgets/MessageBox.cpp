/*
 * Hands the message layer two handlers. One shows a warning box with an OK button over the active
 * window, and the other asks a yes-or-no question. Without a QApplication, a message is printed to
 * standard error instead and a question answers no, so console runs never block on a dialog.
 */
#include "platform/widgets/MessageBox.h"

#include "platform/core/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

void InstallMessageBoxes() {
    MessageHandlers handlers;
    handlers.show = [](const QString& text, const QString& caption) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            return;
        }
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
    handlers.ask = [](const QString& text) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        QMessageBox box(QMessageBox::Question, QStringLiteral("KEPIRO"), text,
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        // Enter and Escape both answer no, so only an explicit yes goes ahead.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    InstallMessageHandlers(std::move(handlers));
}
