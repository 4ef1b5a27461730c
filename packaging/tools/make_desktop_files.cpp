// Writes what an install puts under share/ for the desktop, drawn and worded by the program's own
// code so that the package and the entries a build-tree program writes for itself agree:
//   applications/kepiro.desktop, mime/packages/kepiro.xml,
//   icons/hicolor/<n>x<n>/apps/{kepiro,dadazoz}.png, icons/hicolor/<n>x<n>/mimetypes/<document>.png
// Usage: make_desktop_files OUTPUT-FOLDER
#include "app/ProgramIcon.h"
#include "app/ShellAssociation.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>

namespace {

// The calculator's icon: a pocket calculator with a display and a 4 x 4 keypad, on a 64 x 64 grid.
QPixmap CalculatorIconPixmap(int size) {
    return DrawIcon(size, [](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3a, 0x40, 0x4a));
        painter.drawRoundedRect(QRectF(10, 3, 44, 58), 6, 6);
        painter.setBrush(QColor(0xcf, 0xe3, 0xc8));
        painter.drawRoundedRect(QRectF(15, 8, 34, 12), 2, 2);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const bool operation = column == 3;
                painter.setBrush(operation ? QColor(0xe0, 0x8a, 0x1e) : QColor(0xf2, 0xf2, 0xee));
                painter.drawRoundedRect(QRectF(15 + 9 * column, 25 + 9 * row, 7, 7), 1.5, 1.5);
            }
        }
    });
}

bool Write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        std::fprintf(stderr, "make_desktop_files: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WritePng(const QString& path, const QPixmap& pixmap) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!pixmap.save(path, "PNG")) {
        std::fprintf(stderr, "make_desktop_files: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make_desktop_files OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = Write(out + "/applications/kepiro.desktop", DesktopEntryText(QStringLiteral("kepiro %f")));
    ok &= Write(out + "/mime/packages/kepiro.xml", MimeInfoText());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = out + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        ok &= WritePng(folder + "apps/kepiro.png", ProgramIconPixmap(size));
        ok &= WritePng(folder + "apps/dadazoz.png", CalculatorIconPixmap(size));
        ok &= WritePng(folder + "mimetypes/" + DocumentIconName() + ".png", DocumentIconPixmap(size));
    }
    return ok ? 0 : 2;
}
