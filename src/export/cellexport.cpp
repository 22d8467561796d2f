/*
 * Cuts a picture into cells and saves one or many of them as image files. The batch saves narrow
 * down to the one taking a cell list: a path is opened as a folder, a picture is cut, and the
 * cells are then encoded and written one at a time, so that one encoded file is in memory at once.
 * Whatever can be refused beforehand, such as the folder, the grid, a taken name or an absent
 * image plugin, is checked before the first write.
 */
#include "export/cellexport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "export/exportfolder.h"
#include "viewer/countreading.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray writerFormat(CellExport::Format format)
{
    switch (format) {
    case CellExport::Format::Jpeg:
        return "jpeg";
    case CellExport::Format::WebP:
        return "webp";
    case CellExport::Format::Png:
        break;
    }
    return "png";
}

// RGB32 holds no alpha, so the cell is painted over a white ground, which blends half-transparent
// pixels with white instead of dropping their alpha.
QImage onWhite(const QImage &cell)
{
    QImage flat(cell.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, cell);
    return flat;
}

QString missingWriter(CellExport::Format format)
{
    // The formats Qt can write depend on the plugins found at run time, so this is asked before
    // encoding to give a clearer error than the writer's own.
    const QByteArray qtFormat = writerFormat(format);
    if (QImageWriter::supportedImageFormats().contains(qtFormat))
        return {};
    return u"This system cannot write %1 files (the Qt image format plugins are missing)."_s.arg(
        QString::fromLatin1(qtFormat).toUpper());
}

EncodedFile encodeCell(const QImage &cell, CellExport::Format format)
{
    if (cell.isNull())
        return {{}, u"There is no cell to write."_s};
    EncodedFile file;
    // The buffer writes straight into file.data, so the bytes are in place once the writer is
    // done.
    QBuffer buffer(&file.data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat(format));
    // The quality matters to the lossy formats; PNG keeps its writer's default.
    if (format != CellExport::Format::Png)
        writer.setQuality(90);
    const bool flatten = format == CellExport::Format::Jpeg && cell.hasAlphaChannel();
    if (!writer.write(flatten ? onWhite(cell) : cell))
        return {{}, u"The cell could not be encoded: %1"_s.arg(writer.errorString())};
    return file;
}

} // namespace

CellExport::Cut CellExport::cut(const QImage &picture, int columns, int rows)
{
    if (picture.isNull())
        return {{}, u"There is no picture to cut."_s};
    // The range is checked before the counts are narrowed to qint16, where 65537 would wrap to 1
    // and pass for a valid grid. The order of the test below keeps multiplyCounts() from seeing
    // such a value.
    const bool countsFit = columns >= 1 && rows >= 1 && columns <= 32767 && rows <= 32767;
    if (!countsFit || !multiplyCounts(qint16(columns), qint16(rows)))
        return {{}, u"A grid of %1 x %2 cells cannot be cut."_s.arg(columns).arg(rows)};
    // With fewer pixels than cells along an axis some cells would be empty: 10 pixels cannot give
    // 11 columns.
    if (picture.width() < columns || picture.height() < rows)
        return {{},
            u"A picture of %1 x %2 pixels has no pixel for each of %3 x %4 cells."_s.arg(picture.width())
                .arg(picture.height())
                .arg(columns)
                .arg(rows)};
    PictureClip clip;
    clip.setPicture(picture);
    clip.setGrid(qint16(columns), qint16(rows));
    Cut cut;
    cut.cells.reserve(clip.cellCount());
    // The index stays below cellCount(), which the unchecked dereference relies on.
    for (int index = 0; index < clip.cellCount(); ++index)
        cut.cells.append(*clip.cell(index));
    return cut;
}

std::optional<CellExport::Format> CellExport::formatNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == "png"_L1)
        return Format::Png;
    if (lower == "jpg"_L1 || lower == "jpeg"_L1)
        return Format::Jpeg;
    if (lower == "webp"_L1)
        return Format::WebP;
    return std::nullopt;
}

QString CellExport::suffix(Format format)
{
    return format == Format::Jpeg ? u"jpg"_s : QString::fromLatin1(writerFormat(format));
}

QString CellExport::numberedName(const QString &baseName, int index, int count, Format format)
{
    QString name = baseName.isEmpty() ? u"cell"_s : baseName;
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == QChar::Null)
            c = u'_';
    }
    // A count of 5 has one digit and is widened to 2, so index 0 becomes cell_01; a count of 120
    // gives 3, so index 6 becomes cell_007. One width for the whole batch keeps the names in order
    // when sorted as text.
    const int width = std::max(2, int(QString::number(count).size()));
    // The number is formatted on its own and then joined, so a base name that contains "%1" is
    // left as it is.
    return name + u'_' + u"%1"_s.arg(index + 1, width, 10, QChar(u'0')) + u'.' + suffix(format);
}

QStringList CellExport::numberedNames(const QString &baseName, int count, Format format)
{
    QStringList names;
    names.reserve(count);
    for (int index = 0; index < count; ++index)
        names.append(numberedName(baseName, index, count, format));
    return names;
}

EncodedFile CellExport::encode(const QImage &cell, Format format)
{
    const QString missing = missingWriter(format);
    return missing.isEmpty() ? encodeCell(cell, format) : EncodedFile {{}, missing};
}

ExportResult CellExport::saveCell(const QImage &cell, const QString &path, Format format, Overwrite overwrite,
    const std::atomic_bool *cancelled)
{
    const EncodedFile file = encode(cell, format);
    if (!file.ok())
        return {{}, file.error};
    if (cancelled && cancelled->load())
        return cancelledBeforeWriting(path);
    return writeExportFile(path, file.data, overwrite);
}

ExportResult CellExport::saveCells(const QImage &picture, int columns, int rows, const QString &folder,
    const QString &baseName, Format format, Overwrite overwrite)
{
    const ExportFolder opened(folder);
    return saveCells(picture, columns, rows, opened, baseName, format, overwrite);
}

ExportResult CellExport::saveCells(const QImage &picture, int columns, int rows, const ExportFolder &folder,
    const QString &baseName, Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    // Tested before the cut so that no work is done for a folder that cannot take the files. A
    // missing folder has its own message, as it needs no system error to explain it.
    if (folder.isMissing())
        return {{}, u"The folder %1 does not exist."_s.arg(folder.path())};
    if (!folder.isOpen())
        return {{}, u"The folder %1 cannot be opened: %2"_s.arg(folder.path(), folder.openError())};
    const Cut cut = CellExport::cut(picture, columns, rows);
    if (!cut.error.isEmpty())
        return {{}, cut.error};
    return saveCells(cut.cells, folder, baseName, format, overwrite, cancelled);
}

ExportResult CellExport::saveCells(const QList<Cell> &cells, const ExportFolder &folder,
    const QString &baseName, Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    if (folder.isMissing())
        return {{}, u"The folder %1 does not exist."_s.arg(folder.path())};
    if (!folder.isOpen())
        return {{}, u"The folder %1 cannot be opened: %2"_s.arg(folder.path(), folder.openError())};
    if (cells.isEmpty())
        return {{}, u"There are no cells to write."_s};
    const QStringList names = numberedNames(baseName, int(cells.size()), format);
    // All names are tested before any file is written, since a clash found midway would leave half
    // a batch. The overwrite choice still goes along with each write below, for a file that turns
    // up in between.
    for (const QString &name : names) {
        if (overwrite == Overwrite::Refuse && folder.isTaken(name))
            return {{}, u"%1 exists already; nothing was written."_s.arg(folder.filePath(name))};
    }
    // Asked once for the batch, which is why the loop calls encodeCell() directly rather than
    // encode().
    const QString missing = missingWriter(format);
    if (!missing.isEmpty())
        return {{}, missing};
    ExportResult result;
    for (int index = 0; index < cells.size(); ++index) {
        // Polled before each cell and not after the last, so a cancellation during the last write
        // leaves a complete save standing.
        if (cancelled && cancelled->load()) {
            // Only a save that is complete is kept: the cells written go again.
            qsizetype left = 0;
            // A failed write ends the loop, so on reaching cell index exactly the names before it
            // have been written.
            for (qsizetype written = 0; written < index; ++written)
                left += folder.remove(names.at(written)) ? 0 : 1;
            result.cancelled = true;
            result.error = left == 0
                ? u"The save into %1 was cancelled; the %2 files it had written were removed."_s
                      .arg(folder.path())
                      .arg(index)
                : u"The save into %1 was cancelled; %2 of the files it wrote could not be removed."_s
                      .arg(folder.path())
                      .arg(left);
            result.files = left == 0 ? QStringList() : result.files;
            return result;
        }
        const EncodedFile file = encodeCell(cells.at(index).toImage(), format);
        const ExportResult one =
            file.ok() ? folder.write(names.at(index), file.data, overwrite) : ExportResult {{}, file.error};
        // A failure stops the batch but keeps the earlier files; they stay listed in the result
        // beside the error.
        if (!one.ok()) {
            result.error = one.error;
            break;
        }
        result.files += one.files;
    }
    return result;
}

ExportResult CellExport::saveCells(const FileCells &cells, const ExportFolder &folder,
    const QString &baseName, Format format, Overwrite overwrite, const std::atomic_bool *cancelled)
{
    if (cells.isFrames())
        return saveCells(cells.all(), folder, baseName, format, overwrite, cancelled);
    const PictureClip &clip = cells.clip();
    return saveCells(
        clip.picture(), clip.columns(), clip.rows(), folder, baseName, format, overwrite, cancelled);
}
