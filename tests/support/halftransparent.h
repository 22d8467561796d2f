#pragma once

#include "gridpicture.h"

#include <QImage>
#include <QSize>

// A sprite sheet of half-transparent pixels: in every cell each alpha from 1 to 254, with colours that
// differ from pixel to pixel and from cell to cell, so that a premultiplied round trip, which rounds the
// colour of such pixels, changes many of them. The cells are of at least 254 pixels.
inline QImage halfTransparentSheet(int columns, int rows, QSize cell)
{
    const gridpicture::Grid grid {
        .columns = columns, .rows = rows, .cell = cell, .format = QImage::Format_ARGB32};
    return gridpicture::drawPixels(grid, [&grid](int n, QPoint at) {
        const int i = at.y() * grid.cell.width() + at.x();
        const QPoint p = grid.frame(n).topLeft() + at; // in the sheet
        return qRgba(
            (i * 37 + n * 11) % 256, (i * 101 + 7) % 256, (p.x() * p.y() + n * 53) % 256, 1 + (i + n) % 254);
    });
}
