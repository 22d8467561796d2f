/*
 * Bounds a PNG by its header and then by its chunk lengths, without reading pixel data.
 * pngHeader() works on bytes already in memory and turns size, depth and colour type into a byte
 * budget. pngBounds() gives it the first 29 bytes, then hops from chunk to chunk within that
 * budget until IEND. The icon check calls pngHeader() directly for PNG entries.
 */
#include "formats/pngscan.h"

#include "formats/fieldreading.h"

#include <QIODevice>

namespace {

constexpr qint64 SignatureSize = 8;
constexpr qint64 HeaderChunkSize = 8 + 13 + 4; // length and type, data, checksum
constexpr qint64 ChunkAllowance = qint64(64) << 20;

// The channels of a colour type at a valid bit depth, or 0.
int channels(int colourType, int depth)
{
    const bool eightOrSixteen = depth == 8 || depth == 16;
    switch (colourType) {
    case 0: // grey
        return depth == 1 || depth == 2 || depth == 4 || eightOrSixteen ? 1 : 0;
    case 2: // RGB
        return eightOrSixteen ? 3 : 0;
    case 3: // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 ? 1 : 0;
    case 4: // grey and alpha
        return eightOrSixteen ? 2 : 0;
    case 6: // RGBA
        return eightOrSixteen ? 4 : 0;
    default:
        return 0;
    }
}

} // namespace

std::optional<PngHeader> pngHeader(const QByteArray &head, qint64 maxPixels)
{
    // 29 bytes reach the end of IHDR's data; its checksum is not compared.
    if (head.size() < SignatureSize + 8 + 13 || !head.startsWith("\x89PNG\r\n\x1a\n")
        || fieldreading::bigEndian32(head, 8) != 13 || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    const quint32 width = fieldreading::bigEndian32(head, 16), height = fieldreading::bigEndian32(head, 20);
    const int depth = uchar(head[24]), colourType = uchar(head[25]);
    const int count = channels(colourType, depth);
    // Grey of 16 bits decodes to 2 bytes a pixel; its held copy takes 4.
    const int bytesPerPixel = depth == 16 && colourType != 0 ? 8 : 4;
    // Comes before the casts to int and the product with height below, which rely on a bounded
    // size.
    if (count == 0 || !pictureFits(width, height, bytesPerPixel, maxPixels))
        return std::nullopt;
    // Bits round up to whole bytes: 10 pixels of 1-bit grey take 2 bytes, 3 with the filter byte;
    // 10 of 8-bit RGB take 31.
    const qint64 rowBytes = 1 + (qint64(width) * count * depth + 7) / 8; // the filter byte, then the samples
    return PngHeader {{QSize(int(width), int(height)), bytesPerPixel, -1},
        SignatureSize + ChunkAllowance + 2 * rowBytes * height};
}

std::optional<PictureBounds> pngBounds(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(0))
        return std::nullopt;
    const std::optional<PngHeader> header = pngHeader(device.read(SignatureSize + 8 + 13), maxPixels);
    if (!header)
        return std::nullopt;
    const qint64 size = device.size();
    // The 12 bytes are a chunk's length, type and checksum, so even an empty chunk moves pos
    // forward.
    for (qint64 pos = SignatureSize + HeaderChunkSize; pos + 12 <= size && pos <= header->maxLength;) {
        if (!device.seek(pos))
            return std::nullopt;
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return std::nullopt;
        const qint64 length = fieldreading::bigEndian32(head, 0);
        if (length > 0x7fffffff || length > size - pos - 12)
            return std::nullopt;
        pos += 12 + length;
        // pos is already past this chunk, while the loop's condition tested only its start, so the
        // budget is tested again.
        if (head.sliced(4) == "IEND")
            return pos <= header->maxLength
                ? std::optional(PictureBounds {header->bounds.size, header->bounds.bytesPerPixel, pos})
                : std::nullopt;
    }
    return std::nullopt;
}
