#include "viewer/iconcheck.h"

#include <QIODevice>
#include <QtEndian>

namespace {

constexpr qint64 HeaderSize = 6; // reserved, type (1 icon, 2 cursor), number of entries
constexpr qint64 EntrySize = 16; // width, height, colours, reserved, 2 x 16 bits, data size, data offset

// The number of pixels of the picture held at offset.
quint64 heldPixels(QIODevice &device, qint64 offset)
{
    if (!device.seek(offset))
        return 0;
    const QByteArray head = device.read(24);
    if (head.size() < 24)
        return 0;
    if (head.startsWith("\x89PNG")) // the signature, then the IHDR chunk: length, type, width, height
        return quint64(qFromBigEndian<quint32>(head.constData() + 16))
            * qFromBigEndian<quint32>(head.constData() + 20); // fits: both below 2^32
    // A BMP info header: its size, then the width and the height of the picture and its mask together.
    const qint64 width = qint32(qFromLittleEndian<quint32>(head.constData() + 4));
    const qint64 height = qint32(qFromLittleEndian<quint32>(head.constData() + 8));
    return quint64(qAbs(width) * (qAbs(height) / 2));
}

} // namespace

bool iconIsBounded(QIODevice &device, qint64 maxPixels)
{
    const qint64 size = device.size();
    if (!device.seek(0))
        return false;
    const QByteArray header = device.read(HeaderSize);
    if (header.size() < HeaderSize)
        return false;
    const qint64 count = qFromLittleEndian<quint16>(header.constData() + 4);
    if (HeaderSize + count * EntrySize > size)
        return false;
    const QByteArray entries = device.read(count * EntrySize);
    for (qint64 at = 0; at + EntrySize <= entries.size(); at += EntrySize) {
        const qint64 length = qFromLittleEndian<quint32>(entries.constData() + at + 8);
        const qint64 offset = qFromLittleEndian<quint32>(entries.constData() + at + 12);
        if (offset + length > size || heldPixels(device, offset) > quint64(maxPixels))
            return false;
    }
    return entries.size() == count * EntrySize;
}
