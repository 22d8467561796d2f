#pragma once

#include "export/cellexport.h"
#include "export/exportfile.h"
#include "viewer/pictureclip.h"

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>

// The reverse of a cut: cells laid out again as one picture of columns x rows cells of the first cell's
// size, in reading order (left to right along the top row, then row by row downwards), so that a cut of
// the picture by the same grid gives the same cells back. The pixels are copied as they are, in the first
// cell's format (a format of less than 8 bits a pixel becomes 32-bit ARGB); places of the grid that no
// cell fills are transparent, or black in a picture without alpha.
class CellSheet
{
public:
    // The largest sheet made: 2^28 pixels, as the largest picture read.
    static constexpr qint64 MaxPixels = qint64(1) << 28;

    struct Sheet
    {
        QImage picture;
        QString error;
    };

    // The cells must all be of one size, and no more than the grid holds.
    [[nodiscard]] static Sheet compose(const QList<Cell> &cells, int columns, int rows);

    // The sheet as a file of the format. Once `cancelled` is set before the file is written, nothing is.
    [[nodiscard]] static ExportResult write(const QList<Cell> &cells, int columns, int rows,
        const QString &path, CellExport::Format format, Overwrite overwrite,
        const std::atomic_bool *cancelled = nullptr);
};
