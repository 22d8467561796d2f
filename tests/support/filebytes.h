#pragma once

#include <QByteArray>
#include <QtEndian>

// Numbers as the file formats write them, for the files the tests put together byte by byte.

inline QByteArray bigEndian32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(value, out.data());
    return out;
}

// The first `bytes` bytes (1 to 4) of the value, lowest first.
inline QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(value, out.data());
    return out.first(bytes);
}
