#include "formats/tiffscan.h"

#include <climits>

#include <QIODevice>
#include <QtEndian>

namespace {

enum Tag : quint16 {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    StripOffsets = 273,
    SamplesPerPixel = 277,
    StripByteCounts = 279,
    TileOffsets = 324,
    TileByteCounts = 325,
};
enum Type : quint16 { Short = 3, Long = 4 };
constexpr qint64 EntrySize = 12; // tag, type, count, then the values themselves or where they are

// The values of one SHORT or LONG entry, as they are in the file.
struct Values
{
    QByteArray bytes;
    int width = 0;
    qint64 count() const { return bytes.size() / width; }
};

class TiffFile
{
public:
    explicit TiffFile(QIODevice &device)
        : m_device(device)
        , m_size(device.size())
    { }

    qint64 size() const { return m_size; }

    // The offset of the first directory, or -1 when this is no TIFF header.
    qint64 firstDirectory()
    {
        const QByteArray header = readAt(0, 8);
        m_little = header.startsWith("II");
        if (header.size() < 8 || !(m_little || header.startsWith("MM")))
            return -1;
        return u32(header.constData() + 4);
    }

    // The entries of the directory at offset, or nothing when they and their end do not fit the file.
    std::optional<QByteArray> directory(qint64 offset)
    {
        const QByteArray count = readAt(offset, 2);
        if (count.size() < 2)
            return {};
        const qint64 bytes = EntrySize * u16(count.constData());
        if (bytes + 4 > m_size - offset - 2) // the entries, then the offset of the next directory
            return {};
        return readAt(offset + 2, bytes);
    }

    // The values of an entry: in the entry itself when they fit in its 4 bytes, else where it points.
    std::optional<Values> values(const char *entry)
    {
        const quint16 type = u16(entry + 2);
        if (type != Short && type != Long)
            return {};
        Values values {{}, type == Short ? 2 : 4};
        const qint64 bytes = values.width * qint64(u32(entry + 4));
        const qint64 offset = u32(entry + 8);
        if (bytes <= 4)
            values.bytes = QByteArray(entry + 8, bytes);
        else if (offset <= m_size && bytes <= m_size - offset)
            values.bytes = readAt(offset, bytes);
        if (values.bytes.size() != bytes)
            return {};
        return values;
    }

    quint32 at(const Values &values, qint64 index) const
    {
        const char *value = values.bytes.constData() + index * values.width;
        return values.width == 2 ? u16(value) : u32(value);
    }

    quint16 u16(const char *at) const
    {
        return m_little ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    }

    quint32 u32(const char *at) const
    {
        return m_little ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    }

private:
    QByteArray readAt(qint64 pos, qint64 count)
    {
        return pos >= 0 && m_device.seek(pos) ? m_device.read(count) : QByteArray();
    }

    QIODevice &m_device;
    const qint64 m_size;
    bool m_little = false;
};

// The bytes a pixel takes decoded, or in its held copy: Qt's reader gives 16-bit grey as 2 bytes a
// pixel, 16-bit colour as 64-bit pixels and 32-bit samples (floating point) as 128-bit pixels.
int bytesPerPixel(quint32 bits, quint32 samples)
{
    if (bits <= 8 || (bits <= 16 && samples == 1))
        return 4;
    return bits <= 16 ? 8 : bits <= 32 ? 16 : 32;
}

} // namespace

std::optional<PictureBounds> tiffBounds(QIODevice &device, qint64 maxPixels)
{
    TiffFile tiff(device);
    const std::optional<QByteArray> entries = tiff.directory(tiff.firstDirectory());
    if (!entries)
        return std::nullopt;
    std::optional<Values> offsets, counts, width, length, bits, samples;
    for (qsizetype at = 0; at + EntrySize <= entries->size(); at += EntrySize) {
        const char *entry = entries->constData() + at;
        std::optional<Values> *found = nullptr;
        switch (tiff.u16(entry)) {
        case StripOffsets:
        case TileOffsets:
            found = &offsets;
            break;
        case StripByteCounts:
        case TileByteCounts:
            found = &counts;
            break;
        case ImageWidth:
            found = &width;
            break;
        case ImageLength:
            found = &length;
            break;
        case BitsPerSample:
            found = &bits;
            break;
        case SamplesPerPixel:
            found = &samples;
            break;
        default:
            continue;
        }
        *found = tiff.values(entry);
        if (!*found)
            return std::nullopt;
    }
    if (!offsets || !width || !length || width->count() < 1 || length->count() < 1)
        return std::nullopt;
    quint32 mostBits = 1; // the default: one bit a sample
    for (qint64 i = 0; bits && i < bits->count(); ++i)
        mostBits = qMax(mostBits, tiff.at(*bits, i));
    const quint32 sampleCount = samples && samples->count() > 0 ? tiff.at(*samples, 0) : 1;
    const PictureBounds bounds {QSize(int(qMin<quint32>(tiff.at(*width, 0), INT_MAX)),
                                    int(qMin<quint32>(tiff.at(*length, 0), INT_MAX))),
        bytesPerPixel(mostBits, sampleCount), -1};
    if (!pictureFits(tiff.at(*width, 0), tiff.at(*length, 0), bounds.bytesPerPixel, maxPixels))
        return std::nullopt;
    // Without byte counts (the reader then works them out) each part must at least start in the file.
    for (qint64 i = 0; i < offsets->count(); ++i) {
        const qint64 start = tiff.at(*offsets, i);
        const qint64 bytes = counts && i < counts->count() ? tiff.at(*counts, i) : 0;
        if (start + bytes > tiff.size())
            return std::nullopt;
    }
    return bounds;
}
