#pragma once

#include "viewer/picturebounds.h"

#include <optional>

class QIODevice;

// The walks of two containers whose readers announce no picture size before decoding, or announce one
// their contents need not keep to. Their decoders trust the sizes a file claims and reserve memory for
// them before anything is checked: an MNG frame header claiming billions of pixels, an ICNS entry claiming
// gigabytes that the file does not hold.

// MNG: every frame and embedded picture header (MHDR, IHDR, JHDR, BASI) must fit maxPixels, no chunk may
// be longer than the file, and the file must reach its MEND chunk, whose end is the picture's end. The
// size is the frame's.
[[nodiscard]] std::optional<PictureBounds> mngBounds(QIODevice &device, qint64 maxPixels);

// ICNS: the entries and the lengths its table of contents lists must lie within the container's length
// and the file. The reader reads an entry whole into memory before decoding it, and hands data it does
// not know to Qt's format detection, so an entry holding a PNG must fit maxPixels with no more data than
// such a PNG can take (see pngscan.h), and any other entry may take at most 16 MiB (the largest icon of a
// fixed type takes 64 KiB; one of JPEG 2000 at 1024 x 1024 a few megabytes). The size is the largest
// picture an entry may hold: its PNG's, or 1024 x 1024.
[[nodiscard]] std::optional<PictureBounds> icnsBounds(QIODevice &device, qint64 maxPixels);
