#include "viewer/containercheck.h"

#include "viewer/iconcheck.h"

#include <QIODevice>
#include <QtEndian>

namespace {

quint32 bigEndian(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// MNG is a sequence of PNG-style chunks: length, type, data, checksum. The frame and every embedded
// picture header carry a width and a height.
bool mngBounded(QIODevice &device, qint64 maxPixels)
{
    if (!device.seek(8)) // the signature
        return false;
    for (;;) {
        const QByteArray head = device.read(16); // length, type and the first 8 bytes of data
        if (head.size() < 8)
            return false; // cut off before MEND
        const quint32 length = bigEndian(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (qint64(length) > device.size())
            return false;
        if (type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") {
            if (head.size() < 16)
                return false;
            if (quint64(bigEndian(head, 8)) * bigEndian(head, 12)
                > quint64(maxPixels)) // fits: both below 2^32
                return false;
        }
        if (type == "MEND")
            return true;
        if (!device.seek(device.pos() - head.size() + 8 + qint64(length) + 4))
            return false;
    }
}

// ICNS is a header and a run of entries, each a type and a length that includes its own 8 bytes; a table
// of contents lists the types and lengths of the entries that follow it.
bool icnsBounded(QIODevice &device)
{
    const qint64 size = device.size();
    auto fits = [size](quint32 length) {
        return length >= 8 && qint64(length) <= size;
    };
    qint64 pos = 8;
    while (pos + 8 <= size) {
        if (!device.seek(pos))
            return false;
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return false;
        const quint32 length = bigEndian(head, 4);
        if (!fits(length) || pos + length > size)
            return false;
        if (head.first(4) == "TOC ") {
            const QByteArray toc = device.read(length - 8);
            for (qsizetype entry = 0; entry + 8 <= toc.size(); entry += 8) {
                if (!fits(bigEndian(toc, entry + 4)))
                    return false;
            }
        }
        pos += length;
    }
    return true;
}

// Icons have no signature: two zero bytes, the type (1 icon, 2 cursor) and a number of entries above 0.
bool looksLikeIcon(const QByteArray &head)
{
    return head.size() == 8 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0
        && (head[4] != 0 || head[5] != 0);
}

} // namespace

bool containerClaimsAreBounded(QIODevice &device, qint64 maxPixels)
{
    const QByteArray signature = device.peek(8);
    bool bounded = true;
    if (signature == QByteArrayView("\x8aMNG\r\n\x1a\n", 8))
        bounded = mngBounded(device, maxPixels);
    else if (signature.startsWith("icns"))
        bounded = icnsBounded(device);
    else if (looksLikeIcon(signature))
        bounded = iconIsBounded(device, maxPixels);
    else
        return true;
    return device.seek(0) && bounded;
}
