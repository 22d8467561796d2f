#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

// Exif blocks written here as cameras write them, and put into a JPEG that Qt wrote: an APP1 segment right
// after the start-of-image marker, holding "Exif", two zero bytes, a TIFF header and its directories.
namespace exifjpeg {

constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;
constexpr quint16 LongType = 4;

struct Entry
{
    quint16 tag = OrientationTag;
    quint16 type = ShortType;
    quint32 count = 1;
    quint32 value = 1; // a SHORT's stands in the first two bytes of the value field
};

class Writer
{
public:
    explicit Writer(bool bigEndian)
        : m_bigEndian(bigEndian)
    { }
    void u16(quint16 value)
    {
        char bytes[2];
        m_bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 2);
    }
    void u32(quint32 value)
    {
        char bytes[4];
        m_bigEndian ? qToBigEndian(value, bytes) : qToLittleEndian(value, bytes);
        m_bytes.append(bytes, 4);
    }
    [[nodiscard]] qsizetype size() const { return m_bytes.size(); }
    [[nodiscard]] const QByteArray &bytes() const { return m_bytes; }

private:
    bool m_bigEndian;
    QByteArray m_bytes;
};

// An APP1 payload of one directory of these entries, and a second one after it where given.
inline QByteArray block(const QList<Entry> &entries, bool bigEndian = true, const QList<Entry> &second = {})
{
    Writer tiff(bigEndian);
    tiff.u16(bigEndian ? 0x4d4d : 0x4949);
    tiff.u16(42);
    tiff.u32(8);
    const auto directory = [&tiff](const QList<Entry> &list, quint32 next) {
        tiff.u16(quint16(list.size()));
        for (const Entry &entry : list) {
            tiff.u16(entry.tag);
            tiff.u16(entry.type);
            tiff.u32(entry.count);
            if (entry.type == ShortType) {
                tiff.u16(quint16(entry.value));
                tiff.u16(0);
            } else {
                tiff.u32(entry.value);
            }
        }
        tiff.u32(next);
    };
    const quint32 afterFirst = quint32(8 + 2 + entries.size() * 12 + 4);
    directory(entries, second.isEmpty() ? 0 : afterFirst);
    if (!second.isEmpty())
        directory(second, 0);
    return QByteArray("Exif\0\0", 6) + tiff.bytes();
}

// The JPEG with an APP1 segment of that payload after its start-of-image marker.
inline QByteArray withApp1(const QByteArray &jpeg, const QByteArray &payload)
{
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xff));
    return jpeg.first(2) + segment + payload + jpeg.sliced(2);
}

inline QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    return withApp1(jpeg, block({Entry {OrientationTag, ShortType, 1, quint32(orientation)}}));
}

} // namespace exifjpeg
