#include "viewer/pictureloader.h"

#include "viewer/containercheck.h"
#include "viewer/fixedsizedevice.h"
#include "viewer/formatcheck.h"
#include "viewer/regularfile.h"

#include <QFile>
#include <QImageReader>

namespace {

void raiseAllocationLimit()
{
    // The largest accepted picture at 8 bytes a pixel (16-bit channels), in MiB.
    static const bool raised = [] {
        QImageReader::setAllocationLimit(int(PictureLoader::MaxPixels * 8 / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(raised);
}

bool tooLarge(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) > PictureLoader::MaxPixels;
}

} // namespace

PictureLoader::Result PictureLoader::load(const QString &path)
{
    return load(QFile::encodeName(path));
}

PictureLoader::Result PictureLoader::load(const QByteArray &nativePath)
{
    raiseAllocationLimit();
    QFile file;
    // A NUL byte would end the path early, naming another file.
    if (nativePath.isEmpty() || nativePath.contains('\0') || !openRegularFile(nativePath, file))
        return {Status::OtherFailure, {}};
    // Everything below reads the file as it was when opened: bytes appended meanwhile are not there.
    FixedSizeDevice device(file, file.size());

    if (!containerClaimsAreBounded(device, MaxPixels))
        return {Status::InvalidPicture, {}};

    QImageReader reader(&device);
    const QByteArray format = reader.format(); // known from the content's first bytes, before any decoding
    // The file's structure is walked to the end it declares before the reader reads even the header, so
    // that the decoder gets only a file whose work is bounded: the JPEG reader would read segments up to
    // the frame header however many gigabytes they take.
    if (!pictureReachesEnd(device, format, MaxPixels))
        return {Status::InvalidPicture, {}};
    const QSize announced = reader.size();
    if (announced.isValid() && tooLarge(announced))
        return {Status::InvalidPicture, {}};

    QImage picture;
    if (!reader.read(&picture) || picture.isNull() || tooLarge(picture.size()))
        return {Status::InvalidPicture, {}};

    // Cells are drawn straight from this picture; keep it in a format the raster engine blits as it is.
    const QImage::Format paintable =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (picture.format() != paintable)
        picture.convertTo(paintable);
    return {Status::Loaded, picture};
}
