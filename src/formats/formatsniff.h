#pragma once

#include <QByteArray>

class QIODevice;

// The format of a picture file, told by its first bytes alone, as the name of the Qt reader for it: "png",
// "jpeg", "gif", "bmp", "tiff", "webp", "icns", "mng", "ico", "cur", "xpm", "xbm", "pbm", "pgm", "ppm",
// "tga" or "wbmp"; empty for anything else. Most formats start with a signature. XBM is C source whose
// first directive within the first 4 KiB defines its width; the formats without a signature are told by
// their header's fields: an icon by its reserved word, type and entry count, a TGA by its image type, pixel
// depth and the TRUEVISION-XFILE footer its reader requires, a WBMP by its type and size fields and a size
// that matches its rows exactly. Qt's own detection is never asked: some of its handlers parse the whole
// file to say whether they can read it, under a lock every image reader of the program waits on. The
// device is left where it was; at most 4 KiB and the last 26 bytes are read.
[[nodiscard]] QByteArray sniffFormat(QIODevice &device);
