#pragma once

#include <QByteArray>
#include <QSize>

// Hand-made JPEG files of a flat grey, written without a picture in memory: a file of 16384 x 16384 pixels
// takes a few megabytes and no time to make.
namespace hostilefiles {

// A baseline JPEG of one grey component: every block the same.
[[nodiscard]] QByteArray flatBaselineJpeg(QSize size);

// The same followed by a second scan, which a picture of one scan cannot have: the decoder refuses the file
// only once it has decoded every line of the first, when it looks for the end of the picture.
[[nodiscard]] QByteArray flatJpegFailingAtItsEnd(QSize size);

// A progressive JPEG of one grey component with `scans` scans after its first: each names every AC
// coefficient again and codes them all as zero in a few bytes, and each costs the decoder a pass over
// every block of the picture.
[[nodiscard]] QByteArray manyScansJpeg(QSize size, int scans);

// The same, with a last scan that names a Huffman table the file never defines: the decoder gives up
// there, after all the work of the scans before it.
[[nodiscard]] QByteArray lateFailingJpeg(QSize size, int scans);

} // namespace hostilefiles
