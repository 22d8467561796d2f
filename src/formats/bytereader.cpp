/*
 * Hands out a device's bytes from a buffer that refill() replaces a chunk at a time. The reading
 * methods move m_pos within it, and m_bufferStart turns that into a device offset. refill()
 * carries on from the device's own position, so nothing else may move the device while a reader is
 * using it.
 */
#include "formats/bytereader.h"

#include <cstring>

#include <QIODevice>

namespace {

constexpr qint64 ChunkSize = 1 << 20;

} // namespace

ByteReader::ByteReader(QIODevice &device)
    : m_device(device)
    , m_bufferStart(device.pos())
{ }

bool ByteReader::next(unsigned char &byte)
{
    if (m_pos >= usableEnd() && !refill())
        return false;
    byte = static_cast<unsigned char>(m_buffer.at(m_pos++));
    return true;
}

bool ByteReader::skipPast(unsigned char byte)
{
    for (;;) {
        const char *start = m_buffer.constData() + m_pos;
        // setEnd() may put the end before m_pos; the floor of 0 keeps memchr from being given a
        // huge length.
        const qsizetype count = qMax<qsizetype>(usableEnd() - m_pos, 0);
        const auto *found = static_cast<const char *>(std::memchr(start, byte, size_t(count)));
        if (found) {
            m_pos += (found - start) + 1;
            return true;
        }
        m_pos += count;
        if (!refill())
            return false;
    }
}

bool ByteReader::skip(qint64 count)
{
    const qint64 target = position() + count;
    if (target > m_end)
        return false;
    if (target <= m_bufferStart + usableEnd()) {
        m_pos = qsizetype(target - m_bufferStart);
        return true;
    }
    // A file device may accept a seek past its end, so the size is compared first.
    if (target > m_device.size() || !m_device.seek(target))
        return false;
    m_buffer.clear();
    m_pos = 0;
    m_bufferStart = target;
    return true;
}

bool ByteReader::refill()
{
    m_bufferStart = m_device.pos();
    m_pos = 0;
    const qint64 wanted = qMin(ChunkSize, m_end - m_bufferStart);
    if (wanted <= 0) {
        m_buffer.clear();
        return false;
    }
    // One buffer for the whole walk: a fresh one for every chunk costs a page fault every 4 KiB.
    m_buffer.resize(wanted);
    const qint64 got = m_device.read(m_buffer.data(), wanted);
    m_buffer.resize(qMax<qint64>(got, 0));
    return !m_buffer.isEmpty();
}

qsizetype ByteReader::usableEnd() const
{
    // A buffer that starts at offset 100 and holds 50 bytes has 20 usable when m_end is 120.
    return qsizetype(qBound<qint64>(0, m_end - m_bufferStart, m_buffer.size()));
}
