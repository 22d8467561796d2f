#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>

class QIODevice;

// Parts of a JPEG decoded by libjpeg-turbo itself: a rectangle, with the decoder's columns cropped to it and
// the lines above it skipped, or the whole picture at a reduced scale of the inverse transform. The lines
// come out in the format opaque pictures are held in (QImage::Format_RGB888), with no conversion pass, and
// are the pixels of a decode of the whole picture by Qt's JPEG reader at its default quality. Only pictures
// of one, three (YCbCr or RGB) components are taken; others give a null picture, as do a read error, a
// short file and a decoder error. The device is read from its current position in blocks; its own checks (a
// size, a deadline, a cancellation) end the decode at its next read.
namespace jpegregion {

// The rectangle `rect` of the picture, which must lie within it. Nothing after its last line is read.
[[nodiscard]] QImage decodeRect(QIODevice &device, QRect rect);

// The lines of the whole picture decoded so far, from its first: a read-only picture over the whole
// picture's own memory, which the decode writes no more, and which it keeps as long as it is held (also
// where the decode then fails). Told on the decoding thread.
using Lines = std::function<void(const QImage &lines)>;

// The whole picture, of the size its header gives, read through to its end as Qt's reader reads it: a
// file whose data after the last line is refused by the decoder is refused here too. The loader's decode.
// With `lines`, they are told after every `every` lines decoded, and after the last.
[[nodiscard]] QImage decodeWhole(QIODevice &device, QSize size, int every = 0, const Lines &lines = {});

// Lines `first` to `first + count - 1` of a picture, read-only over its memory, which they keep: for a
// picture whose memory is written no more (one of Lines, or a read-only one).
[[nodiscard]] QImage sharedLines(const QImage &picture, int first, int count);

// The whole picture, which must be of the size `picture` as stored, scaled by the smallest eighth whose
// result still covers `atLeast` in both directions (1/8 at the least), as the transform gives it; a null
// picture for a picture of another size.
[[nodiscard]] QImage decodeScaled(QIODevice &device, QSize picture, QSize atLeast);

} // namespace jpegregion
