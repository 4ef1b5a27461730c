#pragma once

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <functional>

// A square transparent picture of `size` pixels that `paint` draws on a 64 x 64 grid, smoothed:
// every icon of the programs is drawn this way.
QPixmap DrawIcon(int size, const std::function<void(QPainter&)>& paint);

// The program icon: an answer card with three choices, the first one ticked, on a blue tile.
// Drawn here so that it needs no resource file; app/kepiro.png is the same picture at 256 pixels.
QPixmap ProgramIconPixmap(int size);
QIcon ProgramIcon();
