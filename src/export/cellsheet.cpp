/*
 * Lays equally sized cells into one picture and can save it through CellExport. The grid and the
 * total size are checked before any memory is taken, then each cell is brought to the sheet's
 * pixel format and copied line by line to the rectangle PictureClip gives for its index, the same
 * geometry a cut uses.
 */
#include "export/cellsheet.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QImage::Format sheetFormat(const QImage &cell)
{
    // The copy moves whole bytes, which pixels under 8 bits do not fill. Indexed pixels are
    // numbers into a colour table that may differ between cells, so they become real colours
    // first.
    return cell.depth() < 8 || cell.format() == QImage::Format_Indexed8 ? QImage::Format_ARGB32
                                                                        : cell.format();
}

} // namespace

CellSheet::Sheet CellSheet::compose(const QList<Cell> &cells, int columns, int rows)
{
    if (cells.isEmpty() || cells.first().size().isEmpty())
        return {{}, u"There are no cells to lay out."_s};
    if (columns < 1 || rows < 1 || qint64(columns) * rows < cells.size())
        return {{}, u"%1 cells do not fit a grid of %2 x %3."_s.arg(cells.size()).arg(columns).arg(rows)};
    const QSize cell = cells.first().size();
    const qint64 width = qint64(cell.width()) * columns;
    const qint64 height = qint64(cell.height()) * rows;
    // Each side is tested alone first: both are then at most 2^28, so their product stays within
    // 2^56 and cannot overflow.
    if (width > MaxPixels || height > MaxPixels || width * height > MaxPixels)
        return {{},
            u"A picture of %1 x %2 cells of %3 x %4 pixels is larger than %5 pixels."_s.arg(columns)
                .arg(rows)
                .arg(cell.width())
                .arg(cell.height())
                .arg(MaxPixels)};
    const QImage::Format format = sheetFormat(cells.first().source);
    QImage sheet(int(width), int(height), format);
    if (sheet.isNull())
        return {{}, u"There is no memory for a picture of %1 x %2 pixels."_s.arg(width).arg(height)};
    sheet.fill(Qt::transparent);
    // Pixel bytes without the line's padding: 3 pixels of 24 bits are 9 bytes in a 12-byte line,
    // and copying all 12 would spill into the neighbouring cell.
    const qsizetype rowBytes = qsizetype(cell.width()) * (sheet.depth() / 8);
    for (int index = 0; index < cells.size(); ++index) {
        if (cells.at(index).size() != cell)
            return {{}, u"The cells are not all of one size."_s};
        const QImage pixels = cells.at(index).toImage().convertToFormat(format);
        const QRect place = PictureClip::cellRect(sheet.size(), columns, rows, index);
        for (int y = 0; y < cell.height(); ++y) {
            std::memcpy(sheet.scanLine(place.y() + y) + qsizetype(place.x()) * (sheet.depth() / 8),
                pixels.constScanLine(y), size_t(rowBytes));
        }
    }
    return {sheet, {}};
}

ExportResult CellSheet::write(const QList<Cell> &cells, int columns, int rows, const QString &path,
    CellExport::Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    const Sheet sheet = compose(cells, columns, rows);
    if (!sheet.error.isEmpty())
        return {{}, sheet.error};
    return CellExport::saveCell(sheet.picture, path, format, overwrite, cancelled);
}
