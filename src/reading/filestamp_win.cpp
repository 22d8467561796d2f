#include "reading/filestamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// Windows gives no inode through Qt: the file is told by its size and its two times, to the millisecond.
FileStamp stampOfOpen(const QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!file.isOpen() || !info.isFile())
        return {};
    const qint64 million = 1000000;
    return {true, file.size(), info.lastModified().toMSecsSinceEpoch() * million,
        info.metadataChangeTime().toMSecsSinceEpoch() * million, 0, 0};
}
