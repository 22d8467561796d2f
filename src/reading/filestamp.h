#pragma once

#include <QByteArray>
#include <QtGlobal>

class QFile;

// What a file looked like when it was read: whether it could be opened as a regular file, its size, the
// times of the last change to its data (which a copy with -p or touch can put back) and to its inode
// (which nothing can put back: writing the data, or setting the times, moves it on), and which file it is
// (device and inode: a file renamed over the path is another). A load is valid only while the stamp of
// its file stays the same from opening to the end of the decode, and a file read ahead is read again when
// its stamp has changed by the time it is shown.
struct FileStamp
{
    bool regular = false; // false: missing, unreadable, or no regular file
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the epoch
    qint64 changedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of an open file, by its descriptor: no path is looked up again. Each platform has its own
// (filestamp_posix.cpp, filestamp_win.cpp).
[[nodiscard]] FileStamp stampOfOpen(const QFile &file);
// The stamp of the file a path names now. Opens the file as the loader does, so that a FIFO or a device is
// never waited on.
[[nodiscard]] FileStamp stampOf(const QByteArray &nativePath);
