#include "hostilefiles.h"

#include <QtEndian>

namespace hostilefiles {

namespace {

// Entropy-coded data, most significant bit first, with a zero byte stuffed after every 0xff.
class BitWriter
{
public:
    void put(quint32 bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((bits >> i) & 1));
            if (++m_filled == 8)
                flushByte();
        }
    }
    // Pads the last byte with ones, as the standard asks.
    QByteArray finish()
    {
        while (m_filled != 0)
            put(1, 1);
        return m_bytes;
    }

private:
    void flushByte()
    {
        m_bytes.append(char(m_byte));
        if (m_byte == 0xff)
            m_bytes.append('\0');
        m_byte = 0;
        m_filled = 0;
    }

    QByteArray m_bytes;
    quint8 m_byte = 0;
    int m_filled = 0;
};

QByteArray segment(quint8 marker, const QByteArray &body)
{
    QByteArray bytes("\xff", 1);
    bytes.append(char(marker));
    quint16 length = 0;
    qToBigEndian<quint16>(quint16(body.size() + 2), &length);
    bytes.append(reinterpret_cast<const char *>(&length), 2);
    return bytes + body;
}

QByteArray u16(int value)
{
    quint16 big = 0;
    qToBigEndian<quint16>(quint16(value), &big);
    return QByteArray(reinterpret_cast<const char *>(&big), 2);
}

QByteArray head(quint8 frameMarker, QSize size)
{
    QByteArray bytes("\xff\xd8", 2);
    bytes += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\x01')); // quantization table 0
    bytes += segment(frameMarker,
        QByteArray(1, '\x08') + u16(size.height()) + u16(size.width())
            + QByteArray("\x01\x01\x11\x00", 4)); // one component, no subsampling, table 0
    return bytes;
}

// A Huffman table of `symbols` codes of `length` bits each: the k-th symbol's code is k.
QByteArray huffmanTable(quint8 tableClass, int length, const QByteArray &symbols)
{
    QByteArray counts(16, '\0');
    counts[length - 1] = char(symbols.size());
    return segment(0xc4, QByteArray(1, char(tableClass << 4)) + counts + symbols);
}

QByteArray scanHeader(int start, int end, char tables = '\0')
{
    return segment(0xda, QByteArray("\x01\x01", 2) + tables + char(start) + char(end) + '\0');
}

int blocks(QSize size)
{
    return ((size.width() + 7) / 8) * ((size.height() + 7) / 8);
}

const QByteArray EndOfImage("\xff\xd9", 2);

// A baseline JPEG of one grey component, every block the same, without its end marker.
QByteArray flatScan(QSize size)
{
    QByteArray bytes = head(0xc0, size);
    bytes += huffmanTable(0, 1, QByteArray(1, '\0')); // DC: difference 0 is "0"
    bytes += huffmanTable(1, 1, QByteArray(1, '\0')); // AC: end of block is "0"
    bytes += scanHeader(0, 63);
    BitWriter data;
    for (int i = 0; i < blocks(size); ++i)
        data.put(0, 2);
    return bytes + data.finish();
}

// A progressive JPEG of one grey component: its DC scan, then `scans` scans that each name every AC
// coefficient again and code them all as zero, in runs of up to 32767 blocks; no end marker.
QByteArray progressive(QSize size, int scans)
{
    QByteArray bytes = head(0xc2, size);
    bytes += huffmanTable(0, 1, QByteArray(1, '\0'));
    // AC: a run of 2^r (+ r more bits) blocks without coefficients, r = 0..14, each in four bits.
    QByteArray runs;
    for (int r = 0; r <= 14; ++r)
        runs.append(char(r << 4));
    bytes += huffmanTable(1, 4, runs);
    bytes += scanHeader(0, 0);
    BitWriter dc;
    for (int i = 0; i < blocks(size); ++i)
        dc.put(0, 1);
    bytes += dc.finish();

    BitWriter ac;
    for (int left = blocks(size); left > 0;) {
        const int run = qMin(left, 32767);
        int r = 0;
        while ((2 << r) <= run)
            ++r;
        ac.put(quint32(r), 4);
        ac.put(quint32(run - (1 << r)), r);
        left -= run;
    }
    const QByteArray scan = scanHeader(1, 63) + ac.finish();
    for (int i = 0; i < scans; ++i)
        bytes += scan;
    return bytes;
}

} // namespace

QByteArray flatBaselineJpeg(QSize size)
{
    return flatScan(size) + EndOfImage;
}

QByteArray flatJpegFailingAtItsEnd(QSize size)
{
    return flatScan(size) + scanHeader(0, 63) + QByteArray(16, '\0') + EndOfImage;
}

QByteArray manyScansJpeg(QSize size, int scans)
{
    return progressive(size, scans) + EndOfImage;
}

QByteArray lateFailingJpeg(QSize size, int scans)
{
    return progressive(size, scans) + scanHeader(1, 63, '\x03') + EndOfImage; // AC table 3 is not defined
}

} // namespace hostilefiles
