/*
 * Looks pictures up by exact name among the pixels compiled into the program and hands them out as
 * images or icons. An icon gathers the plain picture and, where the table holds one, its
 * double-density twin.
 */
#include "resources/resourcepictures.h"

#include "resources/embeddedpictures.h"

#include <QPixmap>

namespace resourcepictures {

namespace {

// The compiled-in pixels, shared and never written: a change of the picture would copy them first.
QImage embedded(QLatin1StringView name)
{
    for (const EmbeddedPicture &picture : embeddedpictures::all()) {
        if (name == QLatin1StringView(picture.name))
            return QImage(picture.bits, picture.width, picture.height, picture.bytesPerLine, picture.format);
    }
    return {};
}

void addPictures(QIcon &icon, const QString &name)
{
    const QByteArray latin = name.toLatin1();
    // The view points into latin, which must outlive the lookup. An unknown name gives a null
    // pixmap, which QIcon ignores.
    icon.addPixmap(QPixmap::fromImage(embedded(QLatin1StringView(latin))));
    const QByteArray denseName = latin + "@2x";
    const QImage dense = embedded(QLatin1StringView(denseName));
    if (!dense.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(dense);
        // At ratio 2, a picture 32 pixels wide counts as 16 wide in the icon.
        pixmap.setDevicePixelRatio(2);
        icon.addPixmap(pixmap);
    }
}

} // namespace

QImage image(const QString &name)
{
    return embedded(QLatin1StringView(name.toLatin1()));
}

QIcon icon(const QString &name)
{
    QIcon icon;
    addPictures(icon, name);
    return icon;
}

QIcon programIcon()
{
    QIcon icon;
    addPictures(icon, QStringLiteral("icon16"));
    addPictures(icon, QStringLiteral("icon32"));
    return icon;
}

} // namespace resourcepictures
