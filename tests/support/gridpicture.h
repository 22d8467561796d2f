#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QTemporaryDir;

// The grid pictures of the tests, the benchmark and the fuzz corpus: columns x rows cells of equal size,
// each drawn its own way, with seams between the frames and pixels past the last cell where asked.
namespace gridpicture {

struct Grid
{
    int columns = 4;
    int rows = 4;
    QSize cell {6, 6};
    // Pixels of seamColour on every side of each frame, inside its cell.
    int seam = 0;
    QColor seamColour = Qt::white;
    QSize remainder {0, 0}; // pixels past the last cell at the right and the bottom, of seamColour if any
    QColor ground = Qt::black; // under the frames; in the remainder too where there are no seams
    QImage::Format format = QImage::Format_RGB32;

    [[nodiscard]] QSize pictureSize() const;
    // Cell n in reading order, and its frame: the cell less its seams.
    [[nodiscard]] QRect cellRect(int n) const;
    [[nodiscard]] QRect frame(int n) const;
};

// How a frame is drawn: cell n's frame, in picture coordinates, drawn with the painter of the picture.
using CellPainter = std::function<void(QPainter &painter, int n, const QRect &frame)>;
// How a frame is drawn pixel by pixel: the colour of cell n at `at`, measured from the frame's corner.
using CellPixels = std::function<QRgb(int n, QPoint at)>;

// The picture's seams and grounds, then every frame drawn in reading order.
[[nodiscard]] QImage draw(const Grid &grid, const CellPainter &paint);
[[nodiscard]] QImage drawPixels(const Grid &grid, const CellPixels &pixels);

// The ways of drawing the tests share.
[[nodiscard]] QColor cellColour(int n); // a flat colour of its own for every cell n
[[nodiscard]] CellPainter flatColours(int seed = 0); // cell n in cellColour(n + seed)
// Red is the file's number + 1, green the cell's index in reading order, blue 255: one pixel says which
// file and which cell it belongs to.
[[nodiscard]] CellPixels numbered(int file);

// A columns x rows burst picture whose cells are cellSize pixels of flat colour, `seed` shifting the
// colours so that two files differ.
[[nodiscard]] QImage burst(int columns, int rows, QSize cellSize, int seed = 0);

// Cell n of a columns x rows grid of a picture, cut with QImage::copy rather than by the viewer's cutter:
// floor(width / columns) x floor(height / rows) pixels.
[[nodiscard]] QImage cellOf(const QImage &picture, int columns, int rows, int n);

// Writes a picture file into dir (format from the suffix, at the quality given) and returns its path; the
// test program stops where it cannot.
QString save(const QTemporaryDir &dir, const QString &name, const QImage &picture, int quality = 100);
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// The picture in a file format (JPEG, PNG, ... as Qt names them); a null array where Qt cannot write it.
[[nodiscard]] QByteArray encoded(const QImage &picture, const char *format, int quality = -1);

} // namespace gridpicture
