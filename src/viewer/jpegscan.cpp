#include "viewer/jpegscan.h"

#include <QIODevice>

#include <cstring>

namespace {

// Reads the device in large chunks, so that scanning an entropy-coded segment costs one memchr per
// 0xFF byte rather than one call per byte.
class ByteReader
{
public:
    explicit ByteReader(QIODevice &device)
        : m_device(device)
    { }

    bool next(unsigned char &byte)
    {
        if (m_pos == m_buffer.size() && !refill())
            return false;
        byte = static_cast<unsigned char>(m_buffer.at(m_pos++));
        return true;
    }

    // Moves on to just after the next 0xFF byte.
    bool skipPastFF()
    {
        for (;;) {
            const char *start = m_buffer.constData() + m_pos;
            const auto *found =
                static_cast<const char *>(std::memchr(start, 0xFF, size_t(m_buffer.size() - m_pos)));
            if (found) {
                m_pos += (found - start) + 1;
                return true;
            }
            m_pos = m_buffer.size();
            if (!refill())
                return false;
        }
    }

    bool skip(qint64 count)
    {
        const qint64 buffered = m_buffer.size() - m_pos;
        if (count <= buffered) {
            m_pos += count;
            return true;
        }
        m_pos = m_buffer.size();
        const qint64 target = m_device.pos() + (count - buffered);
        return target <= m_device.size() && m_device.seek(target);
    }

private:
    bool refill()
    {
        m_buffer = m_device.read(ChunkSize);
        m_pos = 0;
        return !m_buffer.isEmpty();
    }

    static constexpr qint64 ChunkSize = 1 << 20;
    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

constexpr unsigned char SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, TEM = 0x01;

bool standalone(unsigned char marker)
{
    return marker == TEM || (marker >= 0xD0 && marker <= 0xD7); // restart markers carry no length
}

} // namespace

bool jpegReachesEnd(QIODevice &device)
{
    if (!device.seek(0))
        return false;
    ByteReader in(device);
    unsigned char byte = 0;
    if (!in.next(byte) || byte != 0xFF || !in.next(byte) || byte != SOI)
        return false;

    bool inScan = false;
    for (;;) {
        // Find the next marker: 0xFF, any fill bytes, then a code. In a scan, 0xFF 0x00 is a data byte
        // and restart markers belong to the scan.
        if (!in.skipPastFF())
            return false;
        unsigned char marker = 0;
        do {
            if (!in.next(marker))
                return false;
        } while (marker == 0xFF);
        if (marker == 0x00 || (inScan && standalone(marker)))
            continue;
        if (marker == EOI)
            return true;
        if (standalone(marker))
            continue;
        unsigned char high = 0, low = 0;
        if (!in.next(high) || !in.next(low))
            return false;
        const int length = (high << 8) | low;
        if (length < 2 || !in.skip(length - 2))
            return false;
        inScan = marker == SOS;
    }
}
