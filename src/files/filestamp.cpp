/*
 * Stamps a file by its size and modification time in milliseconds; a path that is empty, holds a
 * NUL or cannot be opened gets the default stamp.
 */
#include "files/filestamp.h"

#include "viewer/regularfile.h"

#include <QDateTime>
#include <QFile>

FileStamp stampOf(const QByteArray &nativePath)
{
    QFile file;
    if (nativePath.isEmpty() || nativePath.contains('\0') || !openRegularFile(nativePath, file))
        return {};
    return {true, file.size(), file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()};
}
