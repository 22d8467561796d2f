#include "viewer/pictureloader.h"

#include "viewer/containercheck.h"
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

    if (!containerClaimsAreBounded(file, MaxPixels))
        return {Status::InvalidPicture, {}};

    QImageReader reader(&file);
    const QByteArray format = reader.format(); // known from the content only until the picture is read
    const QSize announced = reader.size();
    if (announced.isValid() && tooLarge(announced))
        return {Status::InvalidPicture, {}};

    QImage picture;
    if (!reader.read(&picture) || picture.isNull() || tooLarge(picture.size()))
        return {Status::InvalidPicture, {}};
    if (!pictureReachesEnd(file, format))
        return {Status::InvalidPicture, {}};

    // Cells are drawn straight from this picture; keep it in a format the raster engine blits as it is.
    const QImage::Format paintable =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (picture.format() != paintable)
        picture.convertTo(paintable);
    return {Status::Loaded, picture};
}
