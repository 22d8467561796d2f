#include "formats/containercheck.h"

#include "formats/fieldreading.h"
#include "formats/pngscan.h"

#include <QIODevice>

namespace {

constexpr qint64 IcnsBlockHeader = 8; // type, then a length that includes these 8 bytes
constexpr qint64 MaxOtherIcnsEntry = qint64(16) << 20;
constexpr int LargestIcnsIcon = 1024;

// An ICNS entry's data, told by its first bytes.
bool icnsEntryBounded(
    QIODevice &device, qint64 dataOffset, qint64 dataLength, qint64 maxPixels, QSize &largest)
{
    if (!device.seek(dataOffset))
        return false;
    const QByteArray head = device.read(qMin<qint64>(dataLength, 33));
    if (!head.startsWith("\x89PNG"))
        return dataLength <= MaxOtherIcnsEntry;
    const std::optional<PngHeader> png = pngHeader(head, maxPixels);
    if (!png || dataLength > png->maxLength)
        return false;
    largest = largest.expandedTo(png->bounds.size);
    return true;
}

} // namespace

std::optional<PictureBounds> mngBounds(QIODevice &device, qint64 maxPixels)
{
    // MNG is a sequence of PNG-style chunks: length, type, data, checksum. The frame and every embedded
    // picture header carry a width and a height.
    if (!device.seek(8)) // the signature
        return std::nullopt;
    QSize frame;
    for (;;) {
        const QByteArray head = device.read(16); // length, type and the first 8 bytes of data
        if (head.size() < 8)
            return std::nullopt; // cut off before MEND
        const quint32 length = fieldreading::bigEndian32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (qint64(length) > device.size())
            return std::nullopt;
        if (type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") {
            if (head.size() < 16
                || !pictureFits(
                    fieldreading::bigEndian32(head, 8), fieldreading::bigEndian32(head, 12), 4, maxPixels))
                return std::nullopt;
            if (type == "MHDR")
                frame =
                    QSize(int(fieldreading::bigEndian32(head, 8)), int(fieldreading::bigEndian32(head, 12)));
        }
        const qint64 next = device.pos() - head.size() + 8 + qint64(length) + 4;
        if (type == "MEND")
            return frame.isEmpty() ? std::nullopt : std::optional(PictureBounds {frame, 4, next});
        if (!device.seek(next))
            return std::nullopt;
    }
}

std::optional<PictureBounds> icnsBounds(QIODevice &device, qint64 maxPixels)
{
    // A header and a run of entries, each a type and a length that includes its own 8 bytes; a table of
    // contents lists the types and lengths of the entries that follow it.
    if (!device.seek(0))
        return std::nullopt;
    const QByteArray header = device.read(IcnsBlockHeader);
    if (header.size() < IcnsBlockHeader)
        return std::nullopt;
    const qint64 size = fieldreading::bigEndian32(header, 4);
    if (size < IcnsBlockHeader || size > device.size())
        return std::nullopt;
    auto fits = [size](quint32 length) {
        return length >= IcnsBlockHeader && qint64(length) <= size;
    };
    QSize largest(LargestIcnsIcon, LargestIcnsIcon);
    for (qint64 pos = IcnsBlockHeader; pos + IcnsBlockHeader <= size;) {
        if (!device.seek(pos))
            return std::nullopt;
        const QByteArray head = device.read(IcnsBlockHeader);
        if (head.size() < IcnsBlockHeader)
            return std::nullopt;
        const quint32 length = fieldreading::bigEndian32(head, 4);
        if (!fits(length) || pos + length > size)
            return std::nullopt;
        if (head.first(4) == "TOC ") {
            const QByteArray toc = device.read(length - IcnsBlockHeader);
            for (qsizetype entry = 0; entry + 8 <= toc.size(); entry += 8) {
                if (!fits(fieldreading::bigEndian32(toc, entry + 4)))
                    return std::nullopt;
            }
        } else if (!icnsEntryBounded(
                       device, pos + IcnsBlockHeader, length - IcnsBlockHeader, maxPixels, largest)) {
            return std::nullopt;
        }
        pos += length;
    }
    return PictureBounds {largest, 4, size};
}
