#pragma once

#include "export/exportfile.h"
#include "viewer/pictureclip.h"

#include <QList>

// An animated WebP of cells of one size, looping forever, each shown for its duration in milliseconds (one
// for every cell, or one for them all; held to the format's longest, 16777215 ms). A cell of at most 256
// colours (pixel art, flat sprites) is kept exactly, losslessly; any other is encoded lossy.
//
// Every cell is one whole frame that replaces the one before: libwebp's WebPAnimEncoder would merge equal
// neighbours into one frame and crop frames to their opaque part, so that a file holds fewer frames than
// cells and readers that do not clear the canvas (Qt's) show noise where the cells are transparent.
[[nodiscard]] EncodedFile encodeWebP(const QList<Cell> &cells, const QList<int> &durations);
