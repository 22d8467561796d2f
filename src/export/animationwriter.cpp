/*
 * Turns cells into an in-memory GIF or WebP and writes the bytes to a path or into an opened
 * folder. A picture with a grid is first cut into cells, after which both routes share the encoder
 * that takes a cell list. Each write encodes first and touches the disk only when encoding gave no
 * error, so a refused interval or grid leaves no file behind. No state is kept between calls.
 */
#include "export/animationwriter.h"

#include <algorithm>

#include "export/cellexport.h"
#include "export/exportfolder.h"
#include "export/gifencoder.h"
#include "export/webpanimation.h"

using namespace Qt::StringLiterals;

std::optional<AnimationWriter::Format> AnimationWriter::formatNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == "gif"_L1)
        return Format::Gif;
    if (lower == "webp"_L1)
        return Format::WebP;
    return std::nullopt;
}

int AnimationWriter::gifDelay(int intervalMs)
{
    // Adding 5 before the division rounds to the nearest hundredth: 24 ms gives 2 and 25 ms gives
    // 3, while 4 ms gives 0 and is raised to 2. The sum is 64-bit because an interval near the top
    // of int would overflow.
    return std::clamp((qint64(intervalMs) + 5) / 10, qint64(2), qint64(65535));
}

EncodedFile AnimationWriter::encode(
    const QImage &picture, int columns, int rows, int intervalMs, Format format)
{
    // Checked ahead of the cut, so that a bad interval costs no cutting.
    if (intervalMs < 1)
        return {{}, u"An interval of %1 ms is too short for an animation."_s.arg(intervalMs)};
    const CellExport::Cut cut = CellExport::cut(picture, columns, rows);
    if (!cut.error.isEmpty())
        return {{}, cut.error};
    // The list of one interval stands for all the cells.
    return encode(cut.cells, {intervalMs}, format);
}

EncodedFile AnimationWriter::encode(const QList<Cell> &cells, const QList<int> &delaysMs, Format format)
{
    // Must come before gifDelay(), whose clamp would quietly turn 0 or a negative interval into 2.
    for (const int delay : delaysMs) {
        if (delay < 1)
            return {{}, u"An interval of %1 ms is too short for an animation."_s.arg(delay)};
    }
    if (format == Format::WebP)
        return encodeWebP(cells, delaysMs);
    QList<int> delays;
    for (const int delay : delaysMs)
        delays.append(gifDelay(delay));
    return encodeGif(cells, delays);
}

ExportResult AnimationWriter::write(const QList<Cell> &cells, const QList<int> &delaysMs, const QString &path,
    Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    const EncodedFile file = encode(cells, delaysMs, format);
    if (!file.ok())
        return {{}, file.error};
    // The flag is read once, between encoding and writing: a cancellation during encoding takes
    // effect when that ends, one during the write has no effect here.
    if (cancelled && cancelled->load())
        return cancelledBeforeWriting(path);
    return writeExportFile(path, file.data, overwrite);
}

ExportResult AnimationWriter::write(const QList<Cell> &cells, const QList<int> &delaysMs,
    const ExportFolder &folder, const QString &name, Format format, Overwrite overwrite)
{
    const EncodedFile file = encode(cells, delaysMs, format);
    if (!file.ok())
        return {{}, file.error};
    return folder.write(name, file.data, overwrite);
}

ExportResult AnimationWriter::write(const QImage &picture, int columns, int rows, int intervalMs,
    const QString &path, Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    const EncodedFile file = encode(picture, columns, rows, intervalMs, format);
    if (!file.ok())
        return {{}, file.error};
    if (cancelled && cancelled->load())
        return cancelledBeforeWriting(path);
    return writeExportFile(path, file.data, overwrite);
}

ExportResult AnimationWriter::write(const QImage &picture, int columns, int rows, int intervalMs,
    const ExportFolder &folder, const QString &name, Format format, Overwrite overwrite)
{
    const EncodedFile file = encode(picture, columns, rows, intervalMs, format);
    if (!file.ok())
        return {{}, file.error};
    return folder.write(name, file.data, overwrite);
}

ExportResult AnimationWriter::write(const FileCells &cells, const QList<int> &delaysMs, const QString &path,
    Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    if (cells.isFrames())
        return write(cells.all(), delaysMs, path, format, overwrite, cancelled);
    const PictureClip &clip = cells.clip();
    // A grid has one interval for all its cells, so later entries are ignored. An empty list
    // yields 0, which encode() refuses as too short.
    return write(
        clip.picture(), clip.columns(), clip.rows(), delaysMs.value(0), path, format, overwrite, cancelled);
}

ExportResult AnimationWriter::write(const FileCells &cells, const QList<int> &delaysMs,
    const ExportFolder &folder, const QString &name, Format format, Overwrite overwrite)
{
    if (cells.isFrames())
        return write(cells.all(), delaysMs, folder, name, format, overwrite);
    const PictureClip &clip = cells.clip();
    return write(
        clip.picture(), clip.columns(), clip.rows(), delaysMs.value(0), folder, name, format, overwrite);
}
