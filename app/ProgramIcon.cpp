/*
 * Draws the program icon with DrawIcon, which gives each pixmap a transparent background,
 * smoothing and a scale from a 64-unit grid to the size asked for. ProgramIcon then puts several
 * sizes of the same drawing into one QIcon.
 */
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap DrawIcon(int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // After this scale the paint callback works in grid units. For size 16 the factor is 0.25, so
    // the tile at (2, 2, 60, 60) covers pixels 0.5 to 15.5.
    painter.scale(size / 64.0, size / 64.0);
    paint(painter);
    return pixmap;
}

QPixmap ProgramIconPixmap(int size) {
    return DrawIcon(size, [](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0x9f));
        painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

        painter.setBrush(QColor(0xfb, 0xfa, 0xf5));
        painter.drawRoundedRect(QRectF(13, 9, 38, 46), 4, 4);

        for (int row = 0; row < 3; ++row) {
            qreal y = 16 + 12 * row;
            painter.setPen(QPen(QColor(0x40, 0x40, 0x48), 1.8));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(18, y, 8, 8));
            painter.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 2.4, Qt::SolidLine, Qt::RoundCap));
            // The middle line ends at 40 and the others at 45, so the three choice lines differ in
            // length.
            painter.drawLine(QPointF(30, y + 4), QPointF(row == 1 ? 40 : 45, y + 4));
        }

        QPainterPath tick;
        tick.moveTo(17, 19);
        tick.lineTo(22, 25);
        tick.lineTo(31, 11);
        painter.setPen(QPen(QColor(0xd9, 0x30, 0x25), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    });
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramIconPixmap(size));
    return icon;
}
