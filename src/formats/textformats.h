#pragma once

#include "viewer/picturebounds.h"

#include <QByteArray>
#include <QSize>

#include <optional>

class QIODevice;

// The walks of the picture formats that are text: XBM and XPM (C source) and the plain and raw PBM, PGM and
// PPM maps. Their readers look for what comes next however far it is (the next "0x" of an XBM, the next
// quoted string of an XPM, the next digit of a plain map), so a file of a few pixels followed by gigabytes
// of anything else takes them minutes. Each walk reads the header from the first few kilobytes, refuses a
// picture beyond maxPixels and a file longer than a picture of the announced size can be in that format
// (a generous number of characters a pixel, plus a fixed allowance for comments), and refuses a file that
// ends before its picture does. The device is left anywhere.

// The width and height that an XBM's first two directives define, as its reader parses them: the first
// line that starts with '#' within the first 4 KiB defines the width, the next line the height.
[[nodiscard]] std::optional<QSize> xbmHeader(const QByteArray &head);

[[nodiscard]] std::optional<PictureBounds> xbmBounds(QIODevice &device, qint64 maxPixels);
[[nodiscard]] std::optional<PictureBounds> xpmBounds(QIODevice &device, qint64 maxPixels);
[[nodiscard]] std::optional<PictureBounds> pnmBounds(QIODevice &device, qint64 maxPixels);
