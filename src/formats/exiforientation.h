#pragma once

#include <QByteArray>

// The orientation an Exif block gives its picture: the Orientation tag (0x0112) of its first directory, a
// SHORT of 1 to 8 (1 upright, 3 turned half a turn, 6 to be turned a quarter clockwise, 8 a quarter
// anticlockwise; 2, 4, 5 and 7 the same with a mirror). The block is a JPEG's APP1 payload: "Exif", two
// zero bytes, then a TIFF header and its directories. 1 where the block has no such tag or is malformed.
[[nodiscard]] int exifOrientation(const QByteArray &app1);
