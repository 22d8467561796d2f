#pragma once

#include "viewer/picturebounds.h"

#include <optional>

class QIODevice;

// Whether a TIFF holds every strip or tile its first directory lists (each offset plus its byte count
// within the file) and announces a picture that fits maxPixels at the bytes a pixel its samples decode to
// (8 at 16 bits a colour sample, 16 at 32). The directory is the picture the reader shows; later
// directories are not read.
[[nodiscard]] std::optional<PictureBounds> tiffBounds(QIODevice &device, qint64 maxPixels);
