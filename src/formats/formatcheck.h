#pragma once

#include "viewer/picturebounds.h"

#include <QByteArray>

#include <optional>

class QIODevice;

// The walk of a picture file's own structure, by the format sniffFormat() told (see formatsniff.h), before
// any decoder reads it. It bounds the decoder's work by the picture the file announces rather than by the
// file's size, and refuses a file that stops before the end its structure declares: several decoders fill
// whatever a cut-off file lacks with grey and call it a picture, and a half-copied file is no picture for
// the viewer. What each format must do:
// - JPEG: reach its end-of-image marker within the bounds of its frame, in at most 100 scans (jpegscan.h);
// - PNG: reach its IEND chunk within the data its header's picture can take (pngscan.h);
// - GIF: reach its trailer within the data its images can take (gifscan.h);
// - BMP: hold the rows its header declares, or the run-length stream up to its end-of-bitmap code within
//   2 bytes a pixel;
// - WebP: hold the RIFF size it declares, at most 512 MiB (the reader reads it whole into memory), with the
//   size of its canvas or its one frame;
// - TIFF: hold every strip or tile its first directory lists (tiffscan.h);
// - XBM, XPM and the PBM, PGM and PPM maps: see textformats.h; MNG and ICNS: containercheck.h; ICO and
//   CUR: iconcheck.h; TGA and WBMP: rawformats.h.
// Every picture must fit maxPixels at the bytes a pixel it decodes to (see picturebounds.h). A format
// without a walk gets nothing: it is refused rather than handed to a reader unbounded. Data after a
// complete picture is not read. The device is left where it was.
[[nodiscard]] std::optional<PictureBounds> boundedPicture(
    QIODevice &device, const QByteArray &format, qint64 maxPixels);
