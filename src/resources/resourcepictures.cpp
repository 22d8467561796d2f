/*
 * Reads PNG pictures from the resources and gathers them into icons. A QIcon can hold several
 * sizes and densities, and picks among them when it is painted.
 */
#include "resources/resourcepictures.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace resourcepictures {

namespace {

QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QImage image(const QString &name)
{
    return readPng(u":/"_s + name + u".png"_s);
}

namespace {

void addPictures(QIcon &icon, const QString &name)
{
    // A picture that cannot be read comes out null, and QIcon ignores a null pixmap.
    icon.addPixmap(QPixmap::fromImage(image(name)));
    const QString dense = u":/"_s + name + u"@2x.png"_s;
    if (QFile::exists(dense)) {
        QPixmap pixmap = QPixmap::fromImage(readPng(dense));
        // At ratio 2, 32 x 32 pixels count as 16 x 16.
        pixmap.setDevicePixelRatio(2);
        icon.addPixmap(pixmap);
    }
}

} // namespace

QIcon icon(const QString &name)
{
    QIcon icon;
    addPictures(icon, name);
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    addPictures(icon, u"icon16"_s);
    addPictures(icon, u"icon32"_s);
    return icon;
}

} // namespace resourcepictures
