/*
 * Splits a path into folder and name and writes through an ExportFolder opened for that one call;
 * also words the result of a save cancelled early.
 */
#include "export/exportfile.h"

#include "export/exportfolder.h"

ExportResult writeExportFile(const QString &path, const QByteArray &data, Overwrite overwrite)
{
    const ExportFolder folder(ExportFolder::folderOf(path));
    return folder.write(ExportFolder::nameOf(path), data, overwrite);
}

ExportResult cancelledBeforeWriting(const QString &path)
{
    ExportResult result;
    result.error = QStringLiteral("The save of %1 was cancelled; nothing was written.").arg(path);
    result.cancelled = true;
    return result;
}
