#pragma once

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

private:
    bool refill();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};
