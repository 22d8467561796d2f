#pragma once

#include "export/gifencoder.h"
#include "export/webpanimation.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QList>

#include <utility>

// Animated GIFs and WebPs for the tests, made by the program's own encoders (a test that includes this links
// sorvane_core), and what Qt's reader makes of them.
namespace animationmaker {

// The delay of frame n of a test animation, in centiseconds: 5, 6, 7 ... so that every frame has its own.
inline int delayOf(int frame)
{
    return 5 + frame;
}

// Frame n: flat colour n with a bar whose place tells the frame, on a canvas of the given size.
inline QImage framePicture(int frame, QSize size = {24, 16})
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor::fromHsv((frame * 29) % 360, 200, 230));
    for (int y = 0; y < size.height(); ++y)
        picture.setPixel(frame % size.width(), y, qRgb(0, 0, 0));
    return picture;
}

// An animated GIF of `frames` frames, frame n shown for delayOf(n) centiseconds.
// The frames of a test animation as cells, and their delays in centiseconds.
inline std::pair<QList<Cell>, QList<int>> frameCells(int frames, QSize size)
{
    QList<Cell> cells;
    QList<int> delays;
    for (int frame = 0; frame < frames; ++frame) {
        const QImage picture = framePicture(frame, size);
        cells.append({picture, picture.rect()});
        delays.append(delayOf(frame));
    }
    return {cells, delays};
}

inline QByteArray gif(int frames, QSize size = {24, 16})
{
    const auto [cells, delays] = frameCells(frames, size);
    const EncodedFile file = encodeGif(cells, delays);
    if (!file.ok())
        qFatal("the test animation could not be made: %s", qPrintable(file.error));
    return file.data;
}

// The same as an animated WebP, frame n shown for delayOf(n) centiseconds.
inline QByteArray webp(int frames, QSize size = {24, 16})
{
    const auto [cells, delays] = frameCells(frames, size);
    QList<int> durations;
    for (int delay : delays)
        durations.append(delay * 10);
    const EncodedFile file = encodeWebP(cells, durations);
    if (!file.ok())
        qFatal("the test animation could not be made: %s", qPrintable(file.error));
    return file.data;
}

struct Decoded
{
    QList<QImage> frames;
    QList<int> delaysMs;
};

// Every frame as QImageReader gives it, with its delay: what the viewer must show and write.
inline Decoded decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Decoded decoded;
    QImage frame;
    while (reader.read(&frame)) {
        decoded.frames.append(frame);
        decoded.delaysMs.append(reader.nextImageDelay());
    }
    return decoded;
}

} // namespace animationmaker
