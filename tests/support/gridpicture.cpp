/*
 * Builds test pictures from a Grid and turns them into files or bytes. Both drawing functions
 * start from ground(), which lays the seams and the frames' ground, and then fill the frames in
 * reading order at the places Grid::frame gives. The writers to disk end the program on failure,
 * whereas encoded() returns an empty array that the caller has to check.
 */
#include "gridpicture.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace gridpicture {

QSize Grid::pictureSize() const
{
    return {columns * cell.width() + remainder.width(), rows * cell.height() + remainder.height()};
}

// With 4 columns of 6 x 6 cells, cell 5 is column 1 of row 1 and starts at (6, 6).
QRect Grid::cellRect(int n) const
{
    return {QPoint((n % columns) * cell.width(), (n / columns) * cell.height()), cell};
}

// Neighbouring frames end up two seams apart, as each cell brings its own.
QRect Grid::frame(int n) const
{
    return cellRect(n).adjusted(seam, seam, -seam, -seam);
}

namespace {

QImage ground(const Grid &grid)
{
    QImage picture(grid.pictureSize(), grid.format);
    picture.fill(grid.seam > 0 ? grid.seamColour : grid.ground);
    if (grid.seam > 0) {
        QPainter painter(&picture);
        // Source replaces the pixels: blended over instead, a clear ground would leave the seam
        // colour showing in the frames.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int n = 0; n < grid.columns * grid.rows; ++n)
            painter.fillRect(grid.frame(n), grid.ground);
    }
    return picture;
}

} // namespace

QImage draw(const Grid &grid, const CellPainter &paint)
{
    QImage picture = ground(grid);
    QPainter painter(&picture);
    for (int n = 0; n < grid.columns * grid.rows; ++n) {
        // Keeps a pen, transform or clip set for one cell from reaching the next. No clip is set
        // here, so paint must itself stay inside the frame.
        painter.save();
        paint(painter, n, grid.frame(n));
        painter.restore();
    }
    return picture;
}

QImage drawPixels(const Grid &grid, const CellPixels &pixels)
{
    QImage picture = ground(grid);
    for (int n = 0; n < grid.columns * grid.rows; ++n) {
        const QRect frame = grid.frame(n);
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                picture.setPixel(frame.left() + x, frame.top() + y, pixels(n, {x, y}));
        }
    }
    return picture;
}

QColor cellColour(int n)
{
    // Going through rgb() leaves an RGB colour, which can equal one read from a pixel; QColor's
    // comparison also looks at the colour model.
    return QColor(QColor::fromHsv((n * 47) % 360, 200 + (n % 3) * 20, 120 + (n * 13) % 120).rgb());
}

CellPainter flatColours(int seed)
{
    return [seed](QPainter &painter, int n, const QRect &frame) {
        painter.fillRect(frame, cellColour(n + seed));
    };
}

CellPixels numbered(int file)
{
    return [file](int n, QPoint) {
        // Each number has one byte, so this holds for files up to 254 and cells up to 255.
        return qRgb(file + 1, n, 255);
    };
}

QImage burst(int columns, int rows, QSize cellSize, int seed)
{
    return draw({.columns = columns, .rows = rows, .cell = cellSize}, flatColours(seed));
}

QImage cellOf(const QImage &picture, int columns, int rows, int n)
{
    const int width = picture.width() / columns;
    const int height = picture.height() / rows;
    return picture.copy((n % columns) * width, (n / columns) * height, width, height);
}

QString save(const QTemporaryDir &dir, const QString &name, const QImage &picture, int quality)
{
    const QString path = dir.filePath(name);
    if (!picture.save(path, nullptr, quality))
        qFatal("could not write %s", qPrintable(path));
    return path;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
    return path;
}

QByteArray encoded(const QImage &picture, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, quality))
        return {};
    return bytes;
}

} // namespace gridpicture
