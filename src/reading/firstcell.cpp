#include "reading/firstcell.h"

#include "formats/formatcheck.h"
#include "formats/jpegscan.h"
#include "reading/fixedsizedevice.h"
#include "reading/jpegregion.h"
#include "reading/pictureloader.h"
#include "reading/regularfile.h"
#include "viewer/pictureclip.h"

#include <QFile>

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

// The frame's size when it is sequential with Huffman coding (SOF0 or SOF1) and the first scan holds every
// component of the frame: the decoder then gives the picture's first lines before it has read the rest.
std::optional<QSize> sequentialSingleScan(QIODevice &device)
{
    const std::optional<JpegHeader> header = jpegHeader(device, MaxHeaderBytes);
    if (!header || (header->frameMarker != 0xC0 && header->frameMarker != 0xC1) || header->size.isEmpty()
        || header->components == 0 || header->firstScanComponents != header->components)
        return std::nullopt; // progressive, lossless, arithmetic or hierarchical, or a height from a DNL
    return header->size;
}

} // namespace

std::optional<Plan> plan(const QByteArray &nativePath, CellGrid grid)
{
    QFile file;
    if (grid.columns < 1 || grid.rows < 1 || nativePath.isEmpty() || nativePath.contains('\0')
        || !openRegularFile(nativePath, file))
        return std::nullopt;
    FixedSizeDevice device(file, file.size());
    const std::optional<QSize> frame = sequentialSingleScan(device);
    if (!frame)
        return std::nullopt;
    const qint64 pixels = qint64(frame->width()) * frame->height();
    if (pixels > PictureLoader::MaxPixels)
        return std::nullopt;

    Plan plan;
    plan.picture = *frame;
    plan.cell = PictureClip::cellRect(*frame, grid.columns, grid.rows, 0);
    const qint64 cellPixels = qint64(plan.cell.width()) * plan.cell.height();
    if (plan.cell.isEmpty() || cellPixels * MinCellsPerPicture > pixels || cellPixels > MaxCellPixels)
        return std::nullopt;
    if (pixels >= MinPixelsForSmall)
        plan.small = frame->scaled(SmallSide, SmallSide, Qt::KeepAspectRatio).expandedTo({1, 1});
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
    if (!device.seek(0))
        return {};
    QImage cell = jpegregion::decodeRect(device, plan.cell);
    if (device.failed() || cell.size() != plan.cell.size())
        return {};
    return cell;
}

QImage decodeSmall(const QByteArray &nativePath, const Plan &plan, const Cancelled &cancelled)
{
    QFile file;
    if (plan.small.isEmpty() || !openRegularFile(nativePath, file))
        return {};
    FixedSizeDevice device(file, file.size(), cancelled);
    const QImage scaled = jpegregion::decodeScaled(device, plan.small);
    if (device.failed() || scaled.isNull())
        return {};
    if (scaled.size() == plan.small)
        return scaled;
    return scaled.scaled(plan.small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace firstcell
