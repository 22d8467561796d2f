#include "reading/regularfile.h"

#include <QFile>
#include <QFileInfo>

// Windows opens no FIFO by a file path, and device names do not open as files through Qt: a regular file
// is what QFileInfo calls a file.
bool openRegularFile(const QByteArray &nativePath, QFile &file)
{
    const QString path = QFile::decodeName(nativePath);
    if (!QFileInfo(path).isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
}
