#pragma once

#include "viewer/picturebounds.h"

#include <optional>

class QIODevice;

// Whether a JPEG stream runs on to its end-of-image marker within the bounds of a picture the readers
// take. The decoder fills whatever a cut-off file lacks with grey and calls it a picture; a half-copied
// camera file is no picture for the viewer. The walk follows the marker segments and the entropy-coded scans
// from the start of the device and stops at the first end-of-image marker, so data appended after the
// picture (a motion photo's video) is not read. It is meant to run before the decoder gets the file, and
// its work is bounded by what it has read so far, whatever the file's size:
// - the frame header must come before the first scan and announce at most maxPixels pixels and at most
//   four components;
// - no encoder writes more than 100 scans, while the decoder goes over the whole picture for each one: a
//   file of thousands takes it minutes;
// - the end-of-image marker must come within 64 MiB of marker segments plus the most scan data the frame
//   can take; a file without one is not read further than that.
// The bounds give the frame's size and the end of the end-of-image marker.
[[nodiscard]] std::optional<PictureBounds> jpegBounds(QIODevice &device, qint64 maxPixels);

// What a JPEG says before its first scan: the start-of-frame marker (0xC0 baseline, 0xC1 extended
// sequential, 0xC2 progressive, ...), the frame's size and components, how many components the first scan
// holds, and the orientation its first APP1 segment gives (see exiforientation.h). The same walk of the
// marker segments as above, from the start of the device to the first scan, over at most headerBytes;
// nothing when the stream is no JPEG or has no frame before its first scan.
struct JpegHeader
{
    unsigned char frameMarker = 0;
    QSize size;
    int components = 0;
    int firstScanComponents = 0;
    int orientation = 1;
};
[[nodiscard]] std::optional<JpegHeader> jpegHeader(QIODevice &device, qint64 headerBytes);
