#pragma once

#include <QByteArray>
#include <QtEndian>

// Fields of a picture file's headers, read from bytes the caller has checked are there.
namespace fieldreading {

[[nodiscard]] inline quint16 littleEndian16(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

[[nodiscard]] inline quint32 littleEndian24(const QByteArray &bytes, qsizetype offset)
{
    return littleEndian16(bytes, offset) | (quint32(uchar(bytes[offset + 2])) << 16);
}

[[nodiscard]] inline quint32 littleEndian32(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

[[nodiscard]] inline quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace fieldreading
