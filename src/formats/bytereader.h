#pragma once

#include <limits>

#include <QByteArray>

class QIODevice;

// Reads a device forwards in large chunks, so that walking a file's blocks or scanning it for a byte costs
// one call per chunk rather than one per byte. Reads start where the device stands.
class ByteReader
{
public:
    explicit ByteReader(QIODevice &device);

    bool next(unsigned char &byte);
    // Moves on to just after the next occurrence of the byte.
    bool skipPast(unsigned char byte);
    // Moves on by count bytes; false when the device ends before.
    bool skip(qint64 count);

    // Where in the device the next byte is.
    [[nodiscard]] qint64 position() const { return m_bufferStart + m_pos; }
    // Reads stop at this offset of the device, as though it ended there: a walk that has found nothing by
    // then gives up without reading further.
    void setEnd(qint64 end) { m_end = end; }

private:
    bool refill();
    [[nodiscard]] qsizetype usableEnd() const;

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_bufferStart = 0; // the device offset of the buffer's first byte
    qint64 m_end = std::numeric_limits<qint64>::max();
};
