#pragma once

#include <QByteArray>

class QFile;

// Opens a regular file for reading, by the bytes of its path. The file is opened without blocking and
// checked after opening, so that a FIFO or a device node never blocks the window and is never read,
// whatever the path names by then. False for anything but a regular file that can be read. Each platform
// has its own file (regularfile_posix.cpp, regularfile_win.cpp), chosen by the build.
[[nodiscard]] bool openRegularFile(const QByteArray &nativePath, QFile &file);
