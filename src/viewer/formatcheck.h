#pragma once

#include <QByteArray>

class QIODevice;

// Whether a picture file runs on to the end its own structure declares. The decoders of several formats
// fill whatever a cut-off file lacks with grey and call it a picture; a half-copied file is no picture for
// the viewer. By the reader's format name: a JPEG must reach its end-of-image marker within the bounds of a
// picture of at most maxPixels pixels (see jpegscan.h), a PNG its IEND chunk, a GIF its trailer, an XBM or
// XPM the brace that closes its array; a BMP must hold the rows (or the run-length stream up to its
// end-of-bitmap code) its header declares, a WebP the RIFF size it declares and a TIFF every strip or tile
// its first directory lists. Data after a complete picture is not read. Other formats pass: their readers
// refuse a cut-off file themselves, or the container checks did. Meant to run before the decoder reads the
// file; the device is left where it was.
[[nodiscard]] bool pictureReachesEnd(QIODevice &device, const QByteArray &format, qint64 maxPixels);
