#pragma once

#include "viewer/picturebounds.h"

#include <optional>

class QIODevice;

// Whether a GIF runs on to its trailer within the data its pictures can need. The walk follows the file's
// blocks from its start (the screen descriptor and colour table, then images and extensions, each ending
// with an empty sub-block) and stops at the trailer byte, so data after it is not read; a byte that starts
// no block ends the walk too. The work on a GIF is bounded by the pictures it announces:
// - the logical screen and every image, where it lies on the screen, must fit maxPixels;
// - an image's coded data may take at most 2 bytes a pixel of it, plus 1 KiB (LZW codes are at most 12
//   bits, and each one gives at least one pixel);
// - extensions (comments, application data, plain text, graphic controls) may take 16 MiB in all, plus
//   1 KiB for each image: a file of gigabytes of comments is refused after 16 MiB;
// - at most 65536 images.
// The bounds give the size of the picture the reader makes for the first image and the end of the trailer.
[[nodiscard]] std::optional<PictureBounds> gifBounds(QIODevice &device, qint64 maxPixels);
