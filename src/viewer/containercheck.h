#pragma once

#include <QtGlobal>

class QIODevice;

// A look at the containers whose readers announce no picture size before decoding, or announce one their
// contents need not keep to. Their decoders trust the sizes a file claims and reserve memory for them
// before anything is checked: an MNG frame header claiming billions of pixels, an ICNS entry claiming
// gigabytes that the file does not hold, an icon whose 16 x 16 entry holds a PNG of half a billion pixels.
// For those formats (told by their signature) this walks the file's chunks or entries and refuses claims
// beyond the largest accepted picture or beyond the file itself, and an MNG cut off before its MEND chunk.
// Other formats pass unchecked. The device is left at its start.
[[nodiscard]] bool containerClaimsAreBounded(QIODevice &device, qint64 maxPixels);
