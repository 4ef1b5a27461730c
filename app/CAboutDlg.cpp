/*
 * Builds the about dialog: a fixed-size window laid out in dialog units of its own font, holding
 * the program icon, a version label and a default OK button that accepts the dialog.
 */
#include "app/CAboutDlg.h"

#include "app/ProgramIcon.h"
#include "platform/widgets/DialogUnits.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

// With no parent the dialog takes the active window as its parent, and the flags give it only a
// title, a system menu and a close button.
CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("KEPIROのﾊﾞｰｼﾞｮﾝ情報"));
    setFont(DialogFont(9));
    // Measured after setFont, so every size and rectangle below follows the dialog's own font.
    DialogUnits du(font());
    setFixedSize(du.X(235), du.Y(55));

    auto* icon = new QLabel(this);
    QRect iconRect = du.Rect(11, 17, 20, 20);
    icon->setGeometry(iconRect);
    // The pixmap's side is the smaller edge of the label's rectangle, so the icon fits it both
    // ways.
    int side = std::min(iconRect.width(), iconRect.height());
    icon->setPixmap(ProgramIconPixmap(side));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* version = new QLabel(QStringLiteral("KEPIRO Version 1.1"), this);
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(du.Rect(40, 10, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
