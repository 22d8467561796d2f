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

// Getting cells out of a picture as files: one cell, or every cell as numbered files in a folder. The
// cells are those of the viewer's own cutter, numbered from 0 in reading order.
class CellExport
{
public:
    enum class Format { Png, Jpeg, WebP };

    struct Cut
    {
        QList<Cell> cells; // all sharing the one picture
        QString error;
    };

    // A grid of up to 32767 cells (as the count boxes allow) of a picture, each at least 1 x 1 pixel.
    [[nodiscard]] static Cut cut(const QImage &picture, int columns, int rows);

    // "png", "jpg" or "jpeg", "webp" in any case, as a file suffix or a command line value has them.
    [[nodiscard]] static std::optional<Format> formatNamed(const QString &name);
    [[nodiscard]] static QString suffix(Format format);

    // The file of cell index (from 0) out of count: the base name, "_" and the number from 1, padded with
    // zeros to the width of count and to at least 2 digits. Separators in the base name become "_", so
    // that the name stays in the folder it is put in; an empty base name becomes "cell".
    [[nodiscard]] static QString numberedName(const QString &baseName, int index, int count, Format format);
    // The names of all count cells, in order.
    [[nodiscard]] static QStringList numberedNames(const QString &baseName, int count, Format format);

    // A cell as a file of the format in memory. JPEG has no transparency: a cell with some is laid on white.
    [[nodiscard]] static EncodedFile encode(const QImage &cell, Format format);

    // Once `cancelled` is set before the file is written, nothing is.
    [[nodiscard]] static ExportResult saveCell(const QImage &cell, const QString &path, Format format,
        Overwrite overwrite, const std::atomic_bool *cancelled = nullptr);

    // Every cell of the picture as numbered files in folder, which must exist. Nothing is written when
    // one of the names is taken already and may not be replaced; the error names it.
    [[nodiscard]] static ExportResult saveCells(const QImage &picture, int columns, int rows,
        const QString &folder, const QString &baseName, Format format = Format::Png,
        Overwrite overwrite = Overwrite::Refuse);
    // The same in a folder opened already: every cell lands in it, whatever its path names by then. Once
    // `cancelled` is set, no further cell is written and the cells written are removed.
    [[nodiscard]] static ExportResult saveCells(const QImage &picture, int columns, int rows,
        const ExportFolder &folder, const QString &baseName, Format format = Format::Png,
        Overwrite overwrite = Overwrite::Refuse, const std::atomic_bool *cancelled = nullptr);
    // The same for cells given: those of a grid, or the frames of an animation (see FileCells).
    [[nodiscard]] static ExportResult saveCells(const QList<Cell> &cells, const ExportFolder &folder,
        const QString &baseName, Format format = Format::Png, Overwrite overwrite = Overwrite::Refuse,
        const std::atomic_bool *cancelled = nullptr);
    // The cells of a file, whichever they are: those of its grid are cut as the picture's are above.
    [[nodiscard]] static ExportResult saveCells(const FileCells &cells, const ExportFolder &folder,
        const QString &baseName, Format format = Format::Png, Overwrite overwrite = Overwrite::Refuse,
        const std::atomic_bool *cancelled = nullptr);
};
