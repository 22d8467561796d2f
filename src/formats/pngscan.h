#pragma once

#include "viewer/picturebounds.h"

#include <QByteArray>

#include <optional>

class QIODevice;

// A PNG's header chunk, IHDR, which must come first: the picture's size, bit depth and colour type.
struct PngHeader
{
    PictureBounds bounds; // 8 bytes a pixel at 16 bits a channel with colour or alpha (Qt decodes those
                          // to 64-bit pixels), else 4
    // The most bytes the chunks up to IEND may take for such a picture: the filtered rows twice over
    // (deflate's stored blocks add 5 bytes in 65535), plus 64 MiB of metadata, text and other chunks.
    qint64 maxLength = 0;
};

// The header from a PNG's first 33 bytes (the signature, then IHDR); nothing when they hold none, when its
// fields are no valid combination, or when the picture does not fit maxPixels (see picturebounds.h).
[[nodiscard]] std::optional<PngHeader> pngHeader(const QByteArray &head, qint64 maxPixels);

// A PNG is a run of chunks (length, type, data, checksum) from IHDR to IEND. The walk reads only their
// lengths and types, refuses a PNG whose chunks run past the end of the file or past the header's
// maxLength before IEND, and gives the end of IEND as the picture's end: data after it is not read.
[[nodiscard]] std::optional<PictureBounds> pngBounds(QIODevice &device, qint64 maxPixels);
