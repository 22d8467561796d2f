#pragma once

#include <QtGlobal>

class QIODevice;

// A look at the containers whose readers announce no picture size before decoding. Their decoders trust
// the sizes a file claims and reserve memory for them before anything is checked: an MNG frame header
// claiming billions of pixels, or an ICNS entry claiming gigabytes that the file does not hold. For those
// formats (told by their signature) this walks the file's chunks and refuses claims beyond the largest
// accepted picture or beyond the file itself. Other formats pass unchecked. The device is left at its start.
[[nodiscard]] bool containerClaimsAreBounded(QIODevice &device, qint64 maxPixels);
