#pragma once

#include "export/exportfile.h"
#include "viewer/filecells.h"
#include "viewer/pictureclip.h"

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

class ExportFolder;

// The cells of a picture as an animation that loops for ever, one cell per interval, in reading order.
class AnimationWriter
{
public:
    enum class Format { Gif, WebP };

    // "gif" or "webp" in any case, as a file suffix has them.
    [[nodiscard]] static std::optional<Format> formatNamed(const QString &name);

    // GIF counts its delays in hundredths of a second: the interval is rounded to them, and held to at
    // least 2 (browsers show a delay of 0 or 1 as a tenth of a second) and at most 65535. WebP keeps the
    // interval in milliseconds. The interval must be at least 1 ms.
    [[nodiscard]] static int gifDelay(int intervalMs);

    [[nodiscard]] static EncodedFile encode(
        const QImage &picture, int columns, int rows, int intervalMs, Format format);
    // Cells given (all of one size: a grid's, or the frames of an animation), each shown for its own
    // time: delaysMs holds one interval for every cell, or one for them all.
    [[nodiscard]] static EncodedFile encode(
        const QList<Cell> &cells, const QList<int> &delaysMs, Format format);
    // Once `cancelled` is set before the file is written, nothing is.
    [[nodiscard]] static ExportResult write(const QImage &picture, int columns, int rows, int intervalMs,
        const QString &path, Format format, Overwrite overwrite = Overwrite::Refuse,
        const std::atomic_bool *cancelled = nullptr);
    // The same as the file of that name in a folder opened already.
    [[nodiscard]] static ExportResult write(const QImage &picture, int columns, int rows, int intervalMs,
        const ExportFolder &folder, const QString &name, Format format,
        Overwrite overwrite = Overwrite::Refuse);
    [[nodiscard]] static ExportResult write(const QList<Cell> &cells, const QList<int> &delaysMs,
        const QString &path, Format format, Overwrite overwrite = Overwrite::Refuse,
        const std::atomic_bool *cancelled = nullptr);
    [[nodiscard]] static ExportResult write(const QList<Cell> &cells, const QList<int> &delaysMs,
        const ExportFolder &folder, const QString &name, Format format,
        Overwrite overwrite = Overwrite::Refuse);
    // The cells of a file, whichever they are: those of its grid are cut as the picture's are above.
    [[nodiscard]] static ExportResult write(const FileCells &cells, const QList<int> &delaysMs,
        const QString &path, Format format, Overwrite overwrite = Overwrite::Refuse,
        const std::atomic_bool *cancelled = nullptr);
    [[nodiscard]] static ExportResult write(const FileCells &cells, const QList<int> &delaysMs,
        const ExportFolder &folder, const QString &name, Format format,
        Overwrite overwrite = Overwrite::Refuse);
};
