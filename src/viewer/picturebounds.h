#pragma once

#include <QSize>
#include <QtGlobal>

// What the walk of a picture file's own structure found out before any decoder gets the file: the size of
// the picture it announces, the memory a pixel of it takes once decoded, and where the data the decoder
// needs ends.
struct PictureBounds
{
    QSize size;
    // The bytes a pixel takes decoded or in its held copy, whichever is more: 4 for every picture of
    // 8 bits a channel, 8 for 16 bits a colour channel, 16 for 32-bit floating point.
    int bytesPerPixel = 4;
    // The decoder has nothing to read past this offset (a PNG's IEND chunk, a JPEG's end-of-image marker,
    // a WebP's RIFF size); -1 where the walk found no such end and the decoder may read the whole file.
    qint64 end = -1;
};

// Whether a picture of width x height pixels of bytesPerPixel bytes each stays within maxPixels pixels and
// within the memory that many pixels of 4 bytes take. Sizes are taken unsigned, as files give them.
[[nodiscard]] constexpr bool pictureFits(quint64 width, quint64 height, int bytesPerPixel, qint64 maxPixels)
{
    if (width == 0 || height == 0 || width > quint64(maxPixels) || height > quint64(maxPixels))
        return false;
    const quint64 pixels = width * height; // fits: both factors are below 2^32 here
    return pixels <= quint64(maxPixels) && pixels * quint64(qMax(bytesPerPixel, 4)) <= quint64(maxPixels) * 4;
}
