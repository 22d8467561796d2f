#include "reading/firstcell.h"

#include "formats/formatcheck.h"
#include "formats/jpegscan.h"
#include "reading/fixedsizedevice.h"
#include "reading/jpegregion.h"
#include "reading/pictureloader.h"
#include "reading/regularfile.h"
#include "reading/upright.h"
#include "viewer/pictureclip.h"

#include <QFile>
#include <QImageReader>

namespace firstcell {

namespace {

// The header walk stops here: segments before the first scan are tables and metadata of some kilobytes.
constexpr qint64 MaxHeaderBytes = 1024 * 1024;
// The cell is decoded by itself when it is at most this part of the picture, and no larger than this.
constexpr int MinCellsPerPicture = 4;
constexpr qint64 MaxCellPixels = qint64(16) * 1024 * 1024;
// Below this the whole picture is decoded about as soon as a reduced one.
constexpr qint64 MinPixelsForSmall = qint64(4) * 1024 * 1024;
// The reduced picture fits a square of this side: enough for the thumbnail, which samples its picture
// down to twice its box before the smooth pass. The decoder scales by an eighth, the rest is a scaling of
// that eighth.
constexpr int SmallSide = 256;

// The header when the frame is sequential with Huffman coding (SOF0 or SOF1) and the first scan holds
// every component of the frame: the decoder then gives the picture's first lines before it has read the
// rest.
std::optional<JpegHeader> sequentialSingleScan(QIODevice &device)
{
    const std::optional<JpegHeader> header = jpegHeader(device, MaxHeaderBytes);
    if (!header || (header->frameMarker != 0xC0 && header->frameMarker != 0xC1) || header->size.isEmpty()
        || header->components == 0 || header->firstScanComponents != header->components)
        return std::nullopt; // progressive, lossless, arithmetic or hierarchical, or a height from a DNL
    return header;
}

// Whether Qt's reader, whose reading turns the whole picture in the loader, reads the same orientation
// from the file as the header walk: an odd Exif block could tell them apart. The device is left at its
// start.
bool turnedAsPlanned(QIODevice &device, const Plan &plan)
{
    bool same = false;
    if (device.seek(0)) {
        QImageReader reader(&device, "jpeg");
        reader.setAutoDetectImageFormat(false);
        same = reader.transformation() == plan.turn;
    }
    return same && device.seek(0);
}

// The cell is worth a decode of its own where it is a small enough part of the picture.
bool worthAlone(const Plan &plan)
{
    const qint64 pixels = qint64(plan.picture.width()) * plan.picture.height();
    const qint64 cellPixels = qint64(plan.cell.width()) * plan.cell.height();
    return !plan.cell.isEmpty() && cellPixels * MinCellsPerPicture <= pixels && cellPixels <= MaxCellPixels;
}

} // namespace

std::optional<Plan> plan(const QByteArray &nativePath, CellGrid grid)
{
    QFile file;
    if (grid.columns < 1 || grid.rows < 1 || nativePath.isEmpty() || nativePath.contains('\0')
        || !openRegularFile(nativePath, file))
        return std::nullopt;
    FixedSizeDevice device(file, file.size());
    const std::optional<JpegHeader> header = sequentialSingleScan(device);
    if (!header)
        return std::nullopt;
    const qint64 pixels = qint64(header->size.width()) * header->size.height();
    if (pixels > PictureLoader::MaxPixels)
        return std::nullopt;

    Plan plan;
    plan.turn = upright::ofExif(header->orientation);
    plan.picture = upright::size(header->size, plan.turn);
    plan.cell = PictureClip::cellRect(plan.picture, grid.columns, grid.rows, 0);
    if (!worthAlone(plan))
        return std::nullopt;
    if (pixels >= MinPixelsForSmall)
        plan.small = plan.picture.scaled(SmallSide, SmallSide, Qt::KeepAspectRatio).expandedTo({1, 1});
    return plan;
}

std::optional<Plan> planCell(const Plan &first, CellGrid grid, int cell)
{
    if (grid.columns < 1 || grid.rows < 1 || cell < 0 || cell >= int(grid.columns) * int(grid.rows))
        return std::nullopt;
    Plan plan {
        first.picture, first.turn, PictureClip::cellRect(first.picture, grid.columns, grid.rows, cell), {}};
    if (!worthAlone(plan))
        return std::nullopt;
    return plan;
}

QImage decodeCell(const QByteArray &nativePath, const Plan &plan, const Cancelled &cancelled)
{
    QFile file;
    if (!openRegularFile(nativePath, file))
        return {};
    FixedSizeDevice device(file, file.size(), cancelled);
    if (!boundedPicture(device, "jpeg", PictureLoader::MaxPixels))
        return {};
    if (!turnedAsPlanned(device, plan))
        return {};
    // The cell's place in the picture as stored; the cell is turned once decoded.
    const QRect stored = upright::storedRect(plan.cell, upright::size(plan.picture, plan.turn), plan.turn);
    QImage cell = jpegregion::decodeRect(device, stored);
    if (device.failed() || cell.size() != stored.size())
        return {};
    return upright::turned(std::move(cell), plan.turn);
}

QImage decodeSmall(const QByteArray &nativePath, const Plan &plan, const Cancelled &cancelled)
{
    QFile file;
    if (plan.small.isEmpty() || !openRegularFile(nativePath, file))
        return {};
    FixedSizeDevice device(file, file.size(), cancelled);
    if (!turnedAsPlanned(device, plan))
        return {};
    const QSize stored = upright::size(plan.small, plan.turn);
    QImage scaled = jpegregion::decodeScaled(device, upright::size(plan.picture, plan.turn), stored);
    if (device.failed() || scaled.isNull())
        return {};
    // Qt reduces 24-bit pixels by sampling them: the rest of the reduction averages them at 32 bits.
    if (scaled.size() != stored)
        scaled.convertTo(QImage::Format_RGB32);
    return upright::turned(scaled.size() == stored
            ? scaled
            : scaled.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        plan.turn);
}

} // namespace firstcell
