#include "formats/iconcheck.h"

#include "formats/fieldreading.h"
#include "formats/pngscan.h"

#include <QIODevice>

namespace {

constexpr qint64 HeaderSize = 6; // reserved, type (1 icon, 2 cursor), number of entries
constexpr qint64 EntrySize = 16; // width, height, colours, reserved, 2 x 16 bits, data size, data offset
constexpr qint64 PngHeadSize = 33; // the signature and the IHDR chunk

// The size of the picture held at offset (none where it holds too little to say), or nothing when it is
// too large.
std::optional<PictureBounds> heldPicture(QIODevice &device, qint64 offset, qint64 length, qint64 maxPixels)
{
    if (!device.seek(offset))
        return std::nullopt;
    const QByteArray head = device.read(PngHeadSize);
    if (head.size() < 24)
        return PictureBounds {}; // nothing the reader can decode
    if (head.startsWith("\x89PNG")) {
        const std::optional<PngHeader> png = pngHeader(head, maxPixels);
        if (!png || length > png->maxLength)
            return std::nullopt;
        return png->bounds;
    }
    // A BMP info header: its size, then the width and the height of the picture and its mask together.
    const quint64 width = qAbs(qint64(qint32(fieldreading::littleEndian32(head, 4))));
    const quint64 height = qAbs(qint64(qint32(fieldreading::littleEndian32(head, 8)))) / 2;
    if (width * height > quint64(maxPixels)) // fits: both below 2^31
        return std::nullopt;
    return PictureBounds {QSize(int(width), int(height)), 4, -1};
}

} // namespace

std::optional<PictureBounds> iconBounds(QIODevice &device, qint64 maxPixels)
{
    const qint64 size = device.size();
    if (!device.seek(0))
        return std::nullopt;
    const QByteArray header = device.read(HeaderSize);
    if (header.size() < HeaderSize)
        return std::nullopt;
    const qint64 count = fieldreading::littleEndian16(header, 4);
    if (HeaderSize + count * EntrySize > size)
        return std::nullopt;
    const QByteArray entries = device.read(count * EntrySize);
    if (entries.size() != count * EntrySize)
        return std::nullopt;
    // The reader decodes the first entry.
    std::optional<PictureBounds> first;
    qint64 end = HeaderSize + count * EntrySize;
    for (qint64 at = 0; at + EntrySize <= entries.size(); at += EntrySize) {
        const qint64 length = fieldreading::littleEndian32(entries, at + 8);
        const qint64 offset = fieldreading::littleEndian32(entries, at + 12);
        if (offset + length > size)
            return std::nullopt;
        const std::optional<PictureBounds> held = heldPicture(device, offset, length, maxPixels);
        if (!held)
            return std::nullopt;
        if (!first)
            first = held;
        end = qMax(end, offset + length);
    }
    if (!first)
        return std::nullopt;
    // An entry too small to say has its size in the directory, at most 256 x 256.
    return PictureBounds {first->size.expandedTo(QSize(1, 1)), first->bytesPerPixel, end};
}
