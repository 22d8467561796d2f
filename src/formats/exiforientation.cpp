/*
 * Looks up one entry in the first directory of a TIFF block and falls back to 1 wherever the data
 * does not fit. exifOrientation() strips the identifier, takes the byte order from the TIFF header
 * and reads the entries through Fields. Offsets count from the start of that header. u16() and
 * u32() check nothing, so holds() or a size check must come before them.
 */
#include "formats/exiforientation.h"

#include <QtEndian>

namespace {

constexpr int Upright = 1;
constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;
constexpr qsizetype EntryBytes = 12;

// The fields of the TIFF block, in its own byte order.
class Fields
{
public:
    Fields(const QByteArray &bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    { }

    [[nodiscard]] bool holds(qint64 offset, qint64 count) const
    {
        // With 20 bytes, an offset of 10 and a count of 12 compare 10 <= 8 and fail.
        return offset >= 0 && count >= 0 && offset <= m_bytes.size() - count;
    }
    [[nodiscard]] quint16 u16(qint64 offset) const
    {
        const char *at = m_bytes.constData() + offset;
        return m_bigEndian ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
    }
    [[nodiscard]] quint32 u32(qint64 offset) const
    {
        const char *at = m_bytes.constData() + offset;
        return m_bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }

private:
    // Not a copy: the array must outlive this object.
    const QByteArray &m_bytes;
    bool m_bigEndian;
};

} // namespace

int exifOrientation(const QByteArray &app1)
{
    static const QByteArray exifId("Exif\0\0", 6);
    if (!app1.startsWith(exifId))
        return Upright;
    const QByteArray tiff = app1.sliced(exifId.size());
    if (tiff.size() < 8)
        return Upright;
    const bool bigEndian = tiff.startsWith(QByteArray("MM\0*", 4));
    if (!bigEndian && !tiff.startsWith(QByteArray("II*\0", 4)))
        return Upright;
    const Fields fields(tiff, bigEndian);
    const qint64 directory = fields.u32(4);
    if (!fields.holds(directory, 2))
        return Upright;
    const int entries = fields.u16(directory);
    for (int n = 0; n < entries; ++n) {
        // The 2 steps over the entry count: with the directory at 8, entries start at 10, 22, 34.
        const qint64 entry = directory + 2 + n * EntryBytes;
        if (!fields.holds(entry, EntryBytes))
            return Upright;
        if (fields.u16(entry) != OrientationTag)
            continue;
        // A SHORT's value stands in the first two bytes of the entry's value field.
        const quint16 value = fields.u16(entry + 8);
        const bool valid =
            fields.u16(entry + 2) == ShortType && fields.u32(entry + 4) == 1 && value >= 1 && value <= 8;
        // The first orientation entry decides, even when it is malformed; later ones are not
        // looked at.
        return valid ? value : Upright;
    }
    return Upright;
}
