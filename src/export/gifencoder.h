#pragma once

#include "export/exportfile.h"
#include "viewer/pictureclip.h"

#include <QList>

// An animated GIF of cells of one size, looping forever, each shown for its delay in centiseconds (one for
// every cell, or one for them all). Every frame
// gets its own palette of up to 256 colours from libimagequant, with dithering; a pixel less than half
// opaque becomes transparent, the rest opaque, as GIF has nothing in between.
[[nodiscard]] EncodedFile encodeGif(const QList<Cell> &cells, const QList<int> &delays);
