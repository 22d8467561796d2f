/*
 * Walks a device through a buffer of at most 1 MiB, refilled once used up. The device stands just
 * after the buffered bytes, so nothing else may move it meanwhile.
 */
#include "viewer/bytereader.h"

#include <cstring>

#include <QIODevice>

namespace {

constexpr qint64 ChunkSize = 1 << 20;

} // namespace

ByteReader::ByteReader(QIODevice &device)
    : m_device(device)
{ }

bool ByteReader::next(unsigned char &byte)
{
    if (m_pos == m_buffer.size() && !refill())
        return false;
    byte = static_cast<unsigned char>(m_buffer.at(m_pos++));
    return true;
}

bool ByteReader::skipPast(unsigned char byte)
{
    for (;;) {
        const char *start = m_buffer.constData() + m_pos;
        const auto *found =
            static_cast<const char *>(std::memchr(start, byte, size_t(m_buffer.size() - m_pos)));
        if (found) {
            m_pos += (found - start) + 1;
            return true;
        }
        m_pos = m_buffer.size();
        if (!refill())
            return false;
    }
}

bool ByteReader::skip(qint64 count)
{
    const qint64 buffered = m_buffer.size() - m_pos;
    if (count <= buffered) {
        m_pos += count;
        return true;
    }
    m_pos = m_buffer.size();
    // With 100 bytes buffered and the device at 1000, skipping 250 seeks to 1150. Landing exactly
    // on the end succeeds.
    const qint64 target = m_device.pos() + (count - buffered);
    return target <= m_device.size() && m_device.seek(target);
}

bool ByteReader::refill()
{
    m_buffer = m_device.read(ChunkSize);
    m_pos = 0;
    // A read error and the end of the device both give an empty buffer.
    return !m_buffer.isEmpty();
}
