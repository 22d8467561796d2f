#include "reading/fixedsizedevice.h"

FixedSizeDevice::FixedSizeDevice(QIODevice &source, qint64 size, Flag cancelled, QDeadlineTimer deadline)
    : m_source(source)
    , m_size(qMax<qint64>(size, 0))
    , m_cancelled(std::move(cancelled))
    , m_deadline(deadline)
{
    // Unbuffered: the source buffers already, and every read then starts at pos(), where the source is
    // moved to when a seek has left it elsewhere.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void FixedSizeDevice::limit(qint64 end)
{
    m_size = qBound<qint64>(0, end, m_size);
}

// The clock is looked at after every 256 reads or 64 KiB read, whichever comes first: decoders that
// read a byte at a time make hundreds of millions of calls.
bool FixedSizeDevice::outOfTime(qint64 maxSize)
{
    m_sinceClock += 256 + qMin<qint64>(maxSize, 65536);
    if (m_sinceClock < 65536)
        return false;
    m_sinceClock = 0;
    return m_deadline.hasExpired();
}

qint64 FixedSizeDevice::readable(qint64 maxSize)
{
    if (!m_failed && ((m_cancelled && m_cancelled->load()) || outOfTime(maxSize)))
        m_failed = true;
    if (m_failed)
        return -1;
    const qint64 at = pos();
    const qint64 count = qMin(maxSize, m_size - at);
    if (count > 0 && m_source.pos() != at && !m_source.seek(at)) {
        m_failed = true;
        return -1;
    }
    return qMax<qint64>(count, 0);
}

// A source that gives less than the view's size promises has shrunk since the view was made.
qint64 FixedSizeDevice::checked(qint64 wanted, qint64 got)
{
    if (got < wanted)
        m_failed = true;
    return m_failed ? -1 : got;
}

qint64 FixedSizeDevice::readData(char *data, qint64 maxSize)
{
    const qint64 count = readable(maxSize);
    if (count <= 0)
        return count;
    return checked(count, m_source.read(data, count));
}

// Lines come from the source's buffer in one call: the default reads them a byte at a time, a call
// through both devices for each.
qint64 FixedSizeDevice::readLineData(char *data, qint64 maxSize)
{
    const qint64 count = readable(maxSize);
    if (count <= 0)
        return count;
    // The source's readLine() ends the line with a NUL after at most count bytes; the caller's buffer has
    // room for it, as QIODevice::readLine() keeps a byte for its own.
    const qint64 got = m_source.readLine(data, count + 1);
    if (got <= 0)
        return checked(count, -1);
    return data[got - 1] == '\n' ? got : checked(count, got);
}

qint64 FixedSizeDevice::writeData(const char *, qint64)
{
    return -1;
}
