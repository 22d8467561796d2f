#include "files/firstcell.h"

#include "viewer/fixedsizedevice.h"
#include "viewer/formatcheck.h"
#include "viewer/pictureclip.h"
#include "viewer/pictureloader.h"
#include "viewer/regularfile.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace firstcell {

namespace {

// The header walk stops here: segments before the first scan are tables and metadata of some kilobytes.
constexpr int MaxSegments = 512;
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

struct Frame
{
    QSize size;
};

// Walks the marker segments from the start of image to the first scan. Nothing unless the frame is
// sequential with Huffman coding (SOF0 or SOF1) and the first scan holds every component of the frame.
std::optional<Frame> sequentialSingleScan(QIODevice &device)
{
    if (device.read(2) != QByteArray("\xff\xd8", 2))
        return std::nullopt;
    int components = 0;
    Frame frame;
    for (int segment = 0; segment < MaxSegments && device.pos() < MaxHeaderBytes; ++segment) {
        char byte = 0;
        if (!device.getChar(&byte) || uchar(byte) != 0xff)
            return std::nullopt;
        while (uchar(byte) == 0xff) { // fill bytes
            if (!device.getChar(&byte))
                return std::nullopt;
        }
        const auto marker = uchar(byte);
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // no length follows
        const QByteArray lengthBytes = device.read(2);
        if (lengthBytes.size() != 2)
            return std::nullopt;
        const int length = qFromBigEndian<quint16>(lengthBytes.constData());
        if (length < 2)
            return std::nullopt;
        const bool startOfFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            if (marker != 0xc0 && marker != 0xc1)
                return std::nullopt; // progressive, lossless, arithmetic or hierarchical
            const QByteArray head = device.read(6);
            if (head.size() != 6)
                return std::nullopt;
            const int height = qFromBigEndian<quint16>(head.constData() + 1);
            const int width = qFromBigEndian<quint16>(head.constData() + 3);
            components = uchar(head.at(5));
            if (width == 0 || height == 0 || components == 0) // a height of 0 comes later, in a DNL
                return std::nullopt;
            frame.size = {width, height};
            if (!device.skip(length - 2 - 6))
                return std::nullopt;
            continue;
        }
        if (marker == 0xda) {
            char scanComponents = 0;
            if (components == 0 || !device.getChar(&scanComponents))
                return std::nullopt;
            return uchar(scanComponents) == components ? std::optional(frame) : std::nullopt;
        }
        if (marker == 0xd8 || marker == 0xd9)
            return std::nullopt;
        if (!device.skip(length - 2))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<Plan> plan(const QByteArray &nativePath, CellGrid grid)
{
    QFile file;
    if (grid.columns < 1 || grid.rows < 1 || nativePath.isEmpty() || nativePath.contains('\0')
        || !openRegularFile(nativePath, file))
        return std::nullopt;
    FixedSizeDevice device(file, file.size());
    const std::optional<Frame> frame = sequentialSingleScan(device);
    if (!frame)
        return std::nullopt;
    const qint64 pixels = qint64(frame->size.width()) * frame->size.height();
    if (pixels > PictureLoader::MaxPixels)
        return std::nullopt;

    Plan plan;
    plan.picture = frame->size;
    plan.cell = PictureClip::cellRect(frame->size, grid.columns, grid.rows, 0);
    const qint64 cellPixels = qint64(plan.cell.width()) * plan.cell.height();
    if (plan.cell.isEmpty() || cellPixels * MinCellsPerPicture > pixels || cellPixels > MaxCellPixels)
        return std::nullopt;
    if (pixels >= MinPixelsForSmall)
        plan.small = frame->size.scaled(SmallSide, SmallSide, Qt::KeepAspectRatio).expandedTo({1, 1});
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
    QImageReader reader(&device, "jpeg");
    reader.setClipRect(plan.cell);
    QImage cell;
    if (!reader.read(&cell) || device.failed() || cell.size() != plan.cell.size())
        return {};
    return PictureLoader::paintable(std::move(cell));
}

QImage decodeSmall(const QByteArray &nativePath, const Plan &plan, const Cancelled &cancelled)
{
    QFile file;
    if (plan.small.isEmpty() || !openRegularFile(nativePath, file))
        return {};
    FixedSizeDevice device(file, file.size(), cancelled);
    QImageReader reader(&device, "jpeg");
    reader.setScaledSize(plan.small);
    QImage small;
    if (!reader.read(&small) || device.failed() || small.isNull())
        return {};
    return PictureLoader::paintable(std::move(small));
}

} // namespace firstcell
