#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a file looked like when it was read: whether it could be opened as a regular file, its size and
// its time of last change. A file read ahead is read again when its stamp has changed by the time it is
// shown.
struct FileStamp
{
    bool regular = false; // false: missing, unreadable, or no regular file
    qint64 size = 0;
    qint64 modifiedMs = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file as it is now. Opens the file as the loader does, so that a FIFO or a device is
// never waited on.
[[nodiscard]] FileStamp stampOf(const QByteArray &nativePath);
