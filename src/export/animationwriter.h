#pragma once

#include "export/exportfile.h"

#include <QImage>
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
    // Once `cancelled` is set before the file is written, nothing is.
    [[nodiscard]] static ExportResult write(const QImage &picture, int columns, int rows, int intervalMs,
        const QString &path, Format format, Overwrite overwrite = Overwrite::Refuse,
        const std::atomic_bool *cancelled = nullptr);
    // The same as the file of that name in a folder opened already.
    [[nodiscard]] static ExportResult write(const QImage &picture, int columns, int rows, int intervalMs,
        const ExportFolder &folder, const QString &name, Format format,
        Overwrite overwrite = Overwrite::Refuse);
};
