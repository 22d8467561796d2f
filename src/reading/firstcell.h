#pragma once

#include "reading/upright.h"
#include "viewer/cellgrid.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <memory>
#include <optional>

// The first cell of a picture decoded by itself, before the whole picture: a JPEG's decoder clips its
// scan lines to a rectangle and stops after the rectangle's last line, and scales by whole eighths in its
// transform. That is worth it for a baseline or extended sequential JPEG of one scan (a progressive or
// multi-scan file is decoded whole before its first line comes out) within the loader's pixel limit, and
// done only once the file has passed the loader's own checks for a JPEG, which bound the work on it (see
// jpegscan.h): from then on the file is taken unless its decode fails. The decodes are libjpeg-turbo's
// own (jpegregion.h): the cell's columns cropped, nothing below its last line read.
// The cell is that of the upright picture, as the loader gives it (see upright.h): of a picture stored
// turned it lies elsewhere in the stored one, at its bottom for a camera's usual portrait (Exif
// orientation 6), where the decoder reads the lines above it too, without converting them. The cell then
// comes later, though still before the whole picture, which is turned once decoded.
namespace firstcell {

struct Plan
{
    QSize picture; // upright, as the file's frame header and its Exif orientation give it
    upright::Turn turn; // what the Exif orientation asks for
    QRect
        cell; // the rectangle of the cell (cell 0 unless planCell() says) of the grid of the upright picture
    QSize small; // the upright reduced picture for the thumbnail, or empty where the whole is quick anyway
};

// What the decode of the file's first cell would be, from its header alone (a few kilobytes), or nothing
// where the file is no such JPEG or the cell is too large a part of the picture to be worth a decode of
// its own.
[[nodiscard]] std::optional<Plan> plan(const QByteArray &nativePath, CellGrid grid);
// The plan of another cell of the same file, of the grid given, for a step made while the whole picture
// is decoded; the same bounds apply. No reduced picture: the first cell's decode asked for it already.
[[nodiscard]] std::optional<Plan> planCell(const Plan &first, CellGrid grid, int cell);

// The cell of the plan, upright and in the format pictures are held in, once the file has passed the
// loader's checks; a null picture where it has not, where Qt's reader reads another orientation from the
// file than the plan, or on failure. The file is read as large as it was
// when opened.
// Once `cancelled` is set, the decodes below end at their next read of the file, with nothing.
using Cancelled = std::shared_ptr<const std::atomic_bool>;
[[nodiscard]] QImage decodeCell(
    const QByteArray &nativePath, const Plan &plan, const Cancelled &cancelled = {});
// The whole picture at the plan's reduced scale, for a file whose cell was decoded; a null picture on
// failure.
[[nodiscard]] QImage decodeSmall(
    const QByteArray &nativePath, const Plan &plan, const Cancelled &cancelled = {});

} // namespace firstcell
