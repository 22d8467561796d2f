#pragma once

#include "viewer/picturebounds.h"

#include <optional>

class QIODevice;

// The walks of two formats of a fixed header followed by rows as they are, read by readers that take
// whatever the file holds: a file that ends before its rows do is shown padded, so it is refused here.
// TGA (uncompressed true colour, the only kind the reader takes): the identification field, the colour
// map, then width x height pixels of 16, 24 or 32 bits must come before the 26-byte footer, and the
// picture must fit maxPixels. WBMP: the size fields, then the rows of whole bytes to the end of the file.
[[nodiscard]] std::optional<PictureBounds> tgaBounds(QIODevice &device, qint64 maxPixels);
[[nodiscard]] std::optional<PictureBounds> wbmpBounds(QIODevice &device, qint64 maxPixels);
