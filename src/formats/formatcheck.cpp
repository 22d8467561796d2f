#include "formats/formatcheck.h"

#include <QIODevice>

#include "formats/bytereader.h"
#include "formats/containercheck.h"
#include "formats/fieldreading.h"
#include "formats/gifscan.h"
#include "formats/iconcheck.h"
#include "formats/jpegscan.h"
#include "formats/pngscan.h"
#include "formats/rawformats.h"
#include "formats/textformats.h"
#include "formats/tiffscan.h"

using namespace fieldreading;

namespace {

constexpr qint64 MaxWebpBytes = qint64(512) << 20;

QByteArray readAt(QIODevice &device, qint64 pos, qint64 count)
{
    return device.seek(pos) ? device.read(count) : QByteArray();
}

// A WebP is one RIFF chunk, whose size counts the bytes after its first 8. Its first chunk gives the
// size: the canvas of an extended file (VP8X, 24 bits a side less one), else the one frame's (VP8, 14
// bits a side after the frame tag and the start code; VP8L, 14 bits a side less one after its signature).
std::optional<PictureBounds> webpBounds(QIODevice &device, qint64 maxPixels)
{
    const QByteArray head = readAt(device, 0, 12 + 8 + 10);
    if (head.size() < 12 + 8 + 10)
        return std::nullopt;
    const qint64 end = 8 + qint64(littleEndian32(head, 4));
    if (end > device.size() || end > MaxWebpBytes)
        return std::nullopt;
    const QByteArray chunk = head.mid(12, 4);
    quint64 width = 0, height = 0;
    if (chunk == "VP8X") {
        width = littleEndian24(head, 20 + 4) + 1;
        height = littleEndian24(head, 20 + 7) + 1;
    } else if (chunk == "VP8 ") {
        if (head.mid(20 + 3, 3) != "\x9d\x01\x2a")
            return std::nullopt;
        width = littleEndian16(head, 20 + 6) & 0x3fff;
        height = littleEndian16(head, 20 + 8) & 0x3fff;
    } else if (chunk == "VP8L") {
        if (head[20] != 0x2f)
            return std::nullopt;
        const quint32 bits = littleEndian32(head, 21);
        width = (bits & 0x3fff) + 1;
        height = ((bits >> 14) & 0x3fff) + 1;
    } else {
        return std::nullopt;
    }
    if (!pictureFits(width, height, 4, maxPixels))
        return std::nullopt;
    return PictureBounds {QSize(int(width), int(height)), 4, end};
}

// A run-length coded BMP's pixels end with the end-of-bitmap code, 0 1. Other codes: a run of one value
// (count, value), the end of a line (0 0), a move (0 2 dx dy) or pixels as they are (0 n, then n pixels
// padded to 16 bits). The stream takes at most 2 bytes a pixel (runs of one) and the ends of its lines.
bool bmpRunsReachEnd(QIODevice &device, qint64 start, bool fourBit, qint64 pixels, qint64 rows)
{
    if (!device.seek(start))
        return false;
    ByteReader in(device);
    in.setEnd(start + 2 * pixels + 4 * rows + 4096);
    unsigned char count = 0, code = 0;
    while (in.next(count) && in.next(code)) {
        if (count != 0 || code == 0)
            continue;
        if (code == 1)
            return true;
        const int bytes = code == 2 ? 2 : fourBit ? (code + 1) / 2 : code;
        if (!in.skip(bytes + (bytes & 1)))
            return false;
    }
    return false;
}

// A BMP's rows start at the pixel data offset (or right after the headers, where the offset points
// before them) and take width * bits per pixel each, padded to 32 bits.
std::optional<PictureBounds> bmpBounds(QIODevice &device, qint64 maxPixels)
{
    enum Compression : quint32 { Rle8 = 1, Rle4 = 2 };
    const qint64 size = device.size();
    const QByteArray head = readAt(device, 0, 14 + 20); // the file header and the info header's start
    if (head.size() < 14 + 12)
        return std::nullopt;
    const quint32 infoSize = littleEndian32(head, 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (infoSize == 12) { // OS/2: unsigned 16-bit sizes, no compression
        width = littleEndian16(head, 18);
        height = littleEndian16(head, 20);
        bits = littleEndian16(head, 24);
    } else {
        if (head.size() < 14 + 20)
            return std::nullopt;
        width = qAbs(qint64(qint32(littleEndian32(head, 18))));
        height = qAbs(qint64(qint32(littleEndian32(head, 22))));
        bits = littleEndian16(head, 28);
        compression = littleEndian32(head, 30);
    }
    if (!pictureFits(width, height, 4, maxPixels))
        return std::nullopt;
    const PictureBounds bounds {QSize(int(width), int(height)), 4, -1};
    const qint64 start = qMax<qint64>(littleEndian32(head, 10), 14 + qint64(infoSize));
    if (start > size)
        return std::nullopt;
    if (compression == Rle8 || compression == Rle4)
        return bmpRunsReachEnd(device, start, compression == Rle4, width * height, height)
            ? std::optional(bounds)
            : std::nullopt;
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    if (rowBytes != 0 && height > (size - start) / rowBytes)
        return std::nullopt;
    return bounds;
}

std::optional<PictureBounds> walk(QIODevice &device, const QByteArray &format, qint64 maxPixels)
{
    using Walk = std::optional<PictureBounds> (*)(QIODevice &, qint64);
    static const struct
    {
        const char *format;
        Walk walk;
    } walks[] = {
        {"jpeg", jpegBounds},
        {"png", pngBounds},
        {"gif", gifBounds},
        {"bmp", bmpBounds},
        {"webp", webpBounds},
        {"tiff", tiffBounds},
        {"xbm", xbmBounds},
        {"xpm", xpmBounds},
        {"pbm", pnmBounds},
        {"pgm", pnmBounds},
        {"ppm", pnmBounds},
        {"mng", mngBounds},
        {"icns", icnsBounds},
        {"ico", iconBounds},
        {"cur", iconBounds},
        {"tga", tgaBounds},
        {"wbmp", wbmpBounds},
    };
    for (const auto &entry : walks) {
        if (format == entry.format)
            return entry.walk(device, maxPixels);
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureBounds> boundedPicture(QIODevice &device, const QByteArray &format, qint64 maxPixels)
{
    const qint64 start = device.pos();
    const std::optional<PictureBounds> bounds = walk(device, format, maxPixels);
    if (!device.seek(start) || !bounds
        || !pictureFits(bounds->size.width(), bounds->size.height(), bounds->bytesPerPixel, maxPixels))
        return std::nullopt;
    return bounds;
}
