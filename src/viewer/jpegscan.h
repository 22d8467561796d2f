#pragma once

class QIODevice;

// Whether a JPEG stream runs on to its end-of-image marker. The decoder fills whatever a cut-off file
// lacks with grey and calls it a picture; a half-copied camera file is no picture for the viewer. The
// walk follows the marker segments and the entropy-coded scans from the start of the device and stops at
// the first end-of-image marker, so data appended after the picture (a motion photo's video) is not read.
[[nodiscard]] bool jpegReachesEnd(QIODevice &device);
