#pragma once

#include <QImage>
#include <QSize>

// A sprite sheet of half-transparent pixels: in every cell each alpha from 1 to 254, with colours that
// differ from pixel to pixel and from cell to cell, so that a premultiplied round trip, which rounds the
// colour of such pixels, changes many of them. The cells are of at least 254 pixels.
inline QImage halfTransparentSheet(int columns, int rows, QSize cell)
{
    QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_ARGB32);
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            const int n = (y / cell.height()) * columns + x / cell.width();
            const int i = (y % cell.height()) * cell.width() + x % cell.width();
            sheet.setPixel(x, y,
                qRgba(
                    (i * 37 + n * 11) % 256, (i * 101 + 7) % 256, (x * y + n * 53) % 256, 1 + (i + n) % 254));
        }
    }
    return sheet;
}
