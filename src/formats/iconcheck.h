#pragma once

#include "viewer/picturebounds.h"

#include <optional>

class QIODevice;

// Whether every picture an icon (ICO or CUR) holds lies within the file and within the largest accepted
// picture. The directory's own sizes say nothing: a directory entry may claim 16 x 16 and point to a PNG
// of 23170 x 23170, which the icon reader decodes whole. So each entry's data is looked into: the PNG
// header (which must fit maxPixels at its bytes a pixel, with no more data than such a PNG can take, see
// pngscan.h: the reader reads the entry whole into memory), or the BMP info header's width and half its
// height (the other half is the mask). An entry whose data reaches past the end of the file fails too.
// The size is that of the first entry, which the reader decodes; the end, that of the entry that ends last.
[[nodiscard]] std::optional<PictureBounds> iconBounds(QIODevice &device, qint64 maxPixels);
