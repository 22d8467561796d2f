/*
 * Works out from the header fields how many bytes an uncompressed TGA or WBMP must hold, and
 * refuses a file that is shorter. Neither format's pixel data is read: the sizes are compared with
 * the device's size. Both functions start from the beginning of the device and leave its position
 * moved. The TGA image type is not tested here; sniffFormat() does that.
 */
#include "formats/rawformats.h"

#include "formats/fieldreading.h"

#include <QIODevice>

namespace {

constexpr qint64 TgaHeaderSize = 18;
constexpr qint64 TgaFooterSize = 26;

// A multi-byte integer of a WBMP header: 7 bits a byte, the top bit set on every byte but the last.
bool wbmpNumber(QIODevice &device, quint32 &number)
{
    number = 0;
    for (int count = 0; count < 4; ++count) {
        char byte = 0;
        if (!device.getChar(&byte))
            return false;
        // The bytes 0x81 0x00 give (1 << 7) | 0 = 128. Four bytes carry 28 bits, so the number
        // cannot overflow.
        number = (number << 7) | (uchar(byte) & 0x7f);
        if (!(uchar(byte) & 0x80))
            return true;
    }
    return false;
}

} // namespace

std::optional<PictureBounds> tgaBounds(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(0))
        return std::nullopt;
    const QByteArray header = device.read(TgaHeaderSize);
    if (header.size() < TgaHeaderSize)
        return std::nullopt;
    const int idLength = uchar(header[0]);
    const bool colourMap = header[1] == 1;
    int mapDepth = uchar(header[7]);
    if (mapDepth == 15)
        mapDepth = 16; // stored as 16 bits
    if (colourMap && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
        return std::nullopt;
    // 256 entries of 24 bits take 768 bytes; without a colour map the header's map fields count
    // for nothing.
    const qint64 mapBytes = colourMap ? qint64(fieldreading::littleEndian16(header, 5)) * mapDepth / 8 : 0;
    const quint16 width = fieldreading::littleEndian16(header, 12),
                  height = fieldreading::littleEndian16(header, 14);
    const int depth = uchar(header[16]);
    if ((depth != 16 && depth != 24 && depth != 32) || !pictureFits(width, height, 4, maxPixels))
        return std::nullopt;
    const qint64 pixelBytes = qint64(width) * height * (depth / 8);
    // A 2 x 2 picture at 24 bits with no ID or map needs 18 + 12 + 26 = 56 bytes.
    if (TgaHeaderSize + idLength + mapBytes + pixelBytes + TgaFooterSize > device.size())
        return std::nullopt;
    return PictureBounds {QSize(width, height), 4, -1}; // the reader looks for the footer at the end
}

std::optional<PictureBounds> wbmpBounds(QIODevice &device, qint64 maxPixels)
{
    char type = 1, fixed = 1;
    quint32 width = 0, height = 0;
    if (!device.seek(0) || !device.getChar(&type) || !device.getChar(&fixed) || type != 0 || fixed != 0
        || !wbmpNumber(device, width) || !wbmpNumber(device, height)
        || !pictureFits(width, height, 4, maxPixels))
        return std::nullopt;
    // The position is just past the height, where the rows start. A 10 x 3 picture has 2 bytes a
    // row, so with its 4-byte header it ends at 10.
    const qint64 end = device.pos() + qint64(height) * ((qint64(width) + 7) / 8);
    if (end > device.size())
        return std::nullopt;
    return PictureBounds {QSize(int(width), int(height)), 4, end};
}
