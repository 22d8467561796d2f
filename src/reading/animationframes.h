#pragma once

#include "viewer/filecells.h"

#include <QDeadlineTimer>
#include <QImage>

#include <atomic>

class QImageReader;

// Reading every frame of an animation (GIF, WebP) after its first, by the reader that has just read that
// first one. Each frame is the whole canvas as the reader composes it, as the reader gives it (no
// conversion), with the delay the file gives it.
namespace animationframes {

// The frames of one file together take at most 512 MiB, and there are at most 32767 of them (a cell
// count is a signed 16-bit number): the count the reader announces times the size of the first frame is
// checked before any other frame is decoded, and every frame is counted as it comes.
constexpr qint64 MaxBytes = qint64(512) << 20;
constexpr int MaxFrames = 32767;

enum class Outcome {
    Read, // frames holds every frame, the first included
    Single, // the file holds one picture (or its reader knows of no others)
    TooMany, // more frames, or more bytes of them, than the bounds above
    OutOfTime, // the deadline passed before the last frame was read
    Broken, // a frame could not be read, or is not of the first one's size
    Cancelled,
};

struct Reading
{
    Outcome outcome = Outcome::Single;
    Frames frames;
};

// `first` is the picture the reader gave for its first read. Stops once the flag is set or the deadline
// has passed, between two frames (a frame's own decode is bounded by its size).
[[nodiscard]] Reading readRest(QImageReader &reader, const QImage &first, const QDeadlineTimer &deadline,
    const std::atomic_bool *cancelled, qint64 maxBytes = MaxBytes);

} // namespace animationframes
