/*
 * Opens the path afresh for each stamp; a refused path gives regular false.
 */
#include "reading/filestamp.h"

#include "reading/regularfile.h"

#include <QFile>

FileStamp stampOf(const QByteArray &nativePath)
{
    QFile file;
    if (nativePath.isEmpty() || nativePath.contains('\0') || !openRegularFile(nativePath, file))
        return {};
    return stampOfOpen(file);
}
