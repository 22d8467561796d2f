#include "viewer/fixedsizedevice.h"

FixedSizeDevice::FixedSizeDevice(QIODevice &source, qint64 size)
    : m_source(source)
    , m_size(qMax<qint64>(size, 0))
{
    // Unbuffered: the source buffers already, and every read then starts at pos(), where the source is
    // moved to when a seek has left it elsewhere.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FixedSizeDevice::readData(char *data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 count = qMin(maxSize, m_size - at);
    if (count <= 0)
        return 0;
    if (m_source.pos() != at && !m_source.seek(at))
        return -1;
    return m_source.read(data, count);
}

qint64 FixedSizeDevice::writeData(const char *, qint64)
{
    return -1;
}
