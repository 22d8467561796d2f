#include "viewer/formatcheck.h"

#include <QIODevice>
#include <QtEndian>

#include "viewer/bytereader.h"
#include "viewer/gifscan.h"
#include "viewer/jpegscan.h"
#include "viewer/tiffscan.h"

namespace {

QByteArray readAt(QIODevice &device, qint64 pos, qint64 count)
{
    return device.seek(pos) ? device.read(count) : QByteArray();
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 littleEndian16(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// A PNG is a run of chunks (length, type, data, checksum) that ends with IEND.
bool pngReachesEnd(QIODevice &device)
{
    const qint64 size = device.size();
    for (qint64 pos = 8; pos + 12 <= size;) {
        const QByteArray head = readAt(device, pos, 8);
        if (head.size() < 8)
            return false;
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        if (length > 0x7fffffff || length > size - pos - 12)
            return false;
        if (head.sliced(4) == "IEND")
            return true;
        pos += 12 + length;
    }
    return false;
}

// A WebP is one RIFF chunk, whose size counts the bytes after its first 8.
bool webpReachesEnd(QIODevice &device)
{
    const QByteArray head = readAt(device, 0, 12);
    return head.size() == 12 && 8 + qint64(littleEndian32(head, 4)) <= device.size();
}

// A run-length coded BMP's pixels end with the end-of-bitmap code, 0 1. Other codes: a run of one value
// (count, value), the end of a line (0 0), a move (0 2 dx dy) or pixels as they are (0 n, then n pixels
// padded to 16 bits).
bool bmpRunsReachEnd(QIODevice &device, qint64 start, bool fourBit)
{
    if (!device.seek(start))
        return false;
    ByteReader in(device);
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
bool bmpReachesEnd(QIODevice &device)
{
    enum Compression : quint32 { Rle8 = 1, Rle4 = 2 };
    const qint64 size = device.size();
    const QByteArray head = readAt(device, 0, 14 + 20); // the file header and the info header's start
    if (head.size() < 14 + 12)
        return false;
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
            return false;
        width = qint32(littleEndian32(head, 18));
        height = qint32(littleEndian32(head, 22));
        bits = littleEndian16(head, 28);
        compression = littleEndian32(head, 30);
    }
    const qint64 start = qMax<qint64>(littleEndian32(head, 10), 14 + qint64(infoSize));
    if (start > size)
        return false;
    if (compression == Rle8 || compression == Rle4)
        return bmpRunsReachEnd(device, start, compression == Rle4);
    const qint64 rowBytes = (qAbs(width) * bits + 31) / 32 * 4;
    return rowBytes == 0 || qAbs(height) <= (size - start) / rowBytes;
}

// XBM and XPM are C source: the picture is one array, whose closing brace ends it.
bool arrayIsClosed(QIODevice &device)
{
    if (!device.seek(0))
        return false;
    ByteReader in(device);
    return in.skipPast('{') && in.skipPast('}');
}

bool reachesEnd(QIODevice &device, const QByteArray &format, qint64 maxPixels)
{
    if (format == "jpeg")
        return jpegReachesEnd(device, maxPixels);
    if (format == "png")
        return pngReachesEnd(device);
    if (format == "gif")
        return gifReachesEnd(device);
    if (format == "bmp")
        return bmpReachesEnd(device);
    if (format == "webp")
        return webpReachesEnd(device);
    if (format == "tiff")
        return tiffStripsInFile(device);
    if (format == "xbm" || format == "xpm")
        return arrayIsClosed(device);
    return true;
}

} // namespace

bool pictureReachesEnd(QIODevice &device, const QByteArray &format, qint64 maxPixels)
{
    // The reader may have looked at the file's first bytes already and goes on from where it stands.
    const qint64 start = device.pos();
    const bool reaches = reachesEnd(device, format, maxPixels);
    return device.seek(start) && reaches;
}
