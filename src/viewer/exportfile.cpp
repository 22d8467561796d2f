/*
 * Splits a full path into folder and name, then writes through that folder.
 */
#include "viewer/exportfile.h"

#include "viewer/exportfolder.h"

ExportResult writeExportFile(const QString &path, const QByteArray &data, Overwrite overwrite)
{
    const ExportFolder folder(ExportFolder::folderOf(path));
    return folder.write(ExportFolder::nameOf(path), data, overwrite);
}
