// Pictures whose files ask to be turned (a camera's Exif orientation) come upright from the loader and the
// first-cell decode, as Qt's own reader turns them when told to.
#include "exifjpeg.h"
#include "gridpicture.h"

#include "formats/jpegscan.h"
#include "reading/firstcell.h"
#include "reading/pictureloader.h"
#include "reading/upright.h"
#include "viewer/pictureclip.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace exifjpeg;

namespace {

QByteArray jpeg(const QImage &picture, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(picture);
    return bytes;
}

QColor cellColour(int n)
{
    return QColor::fromHsv((n * 53) % 360, 255, 200);
}

// Upright: cells of their own colours, each with a white square at its top left, so that a cell turned
// or mirrored within itself shows as well as a cell taken from elsewhere.
QImage uprightCells(QSize size, int columns, int rows)
{
    const QSize cell(size.width() / columns, size.height() / rows);
    const gridpicture::Grid grid {.columns = columns,
        .rows = rows,
        .cell = cell,
        .remainder = size - QSize(columns * cell.width(), rows * cell.height())};
    return gridpicture::draw(grid, [](QPainter &painter, int n, const QRect &frame) {
        const int width = frame.width(), height = frame.height();
        painter.fillRect(frame, cellColour(n));
        painter.fillRect(
            QRect(frame.topLeft() + QPoint(width / 16, height / 16), QSize(width / 4, height / 4)),
            Qt::white);
    });
}

// The picture as a camera stores the upright one under that Exif orientation: turned back, by Qt's
// transforms rather than by the code under test.
QImage storedAs(const QImage &upright, int orientation)
{
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 4:
        return upright.mirrored(false, true);
    case 5: // mirrored across its top-left to bottom-right diagonal
        return upright.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: // the camera's usual portrait: to be turned a quarter clockwise
        return upright.transformed(QTransform().rotate(-90));
    case 7: // mirrored across the other diagonal
        return upright.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return upright.transformed(QTransform().rotate(90));
    default:
        return upright;
    }
}

QImage readByQt(const QByteArray &path)
{
    QImageReader reader(QFile::decodeName(path));
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

bool near(QColor seen, QColor wanted)
{
    return qAbs(seen.red() - wanted.red()) < 24 && qAbs(seen.green() - wanted.green()) < 24
        && qAbs(seen.blue() - wanted.blue()) < 24;
}

// Every cell of a columns x rows cut of the picture has its own colour and its white square at its top
// left; an empty text where it does, else what is wrong.
QString cellsUpright(const QImage &picture, int columns, int rows)
{
    PictureClip clip;
    clip.setPicture(picture);
    clip.setGrid(qint16(columns), qint16(rows));
    for (int n = 0; n < clip.cellCount(); ++n) {
        const QRect rect = clip.cell(n)->rect;
        const QPoint mark = rect.topLeft() + QPoint(rect.width() * 3 / 16, rect.height() * 3 / 16);
        const QPoint far = rect.bottomRight() - QPoint(rect.width() / 8, rect.height() / 8);
        if (!near(picture.pixelColor(far), cellColour(n)) || !near(picture.pixelColor(mark), Qt::white))
            return u"cell %1 at %2,%3 is not upright"_s.arg(n).arg(rect.x()).arg(rect.y());
    }
    return {};
}

} // namespace

class TestUpright : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void orientationAsQtReadsIt_data();
    void orientationAsQtReadsIt();
    void storedRectHoldsTheUprightRect();
    void loadedUpright_data();
    void loadedUpright();
    void tiffTurnedAsQtReadsIt();
    void firstCellIsTheUprightCell_data();
    void firstCellIsTheUprightCell();
    void orientationReadOtherwiseByQtLeavesNoFirstCell();
    void turnedPictureTooLargeForTwoCopiesIsRefused();

private:
    QByteArray write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

QByteArray TestUpright::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
    return QFile::encodeName(path);
}

void TestUpright::orientationAsQtReadsIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("orientation"); // as the header walk reads it, and Qt's reader

    const QByteArray plain = jpeg(uprightCells({64, 48}, 2, 2));
    QTest::addRow("no Exif block") << plain << 1;
    for (int value = 1; value <= 8; ++value)
        QTest::addRow("%d", value) << withOrientation(plain, value) << value;
    QTest::addRow("6, little-endian")
        << withApp1(plain, block({{OrientationTag, ShortType, 1, 6}}, false)) << 6;
    const Entry make {0x010f, 2, 4, 0x41424300}; // an ASCII tag of four bytes, in its value field
    QTest::addRow("after another tag")
        << withApp1(plain, block({make, {OrientationTag, ShortType, 1, 8}})) << 8;
    QTest::addRow("0, no orientation") << withOrientation(plain, 0) << 1;
    QTest::addRow("9, no orientation") << withOrientation(plain, 9) << 1;
    // As a SHORT, the first two bytes of the value field would read 6.
    QTest::addRow("a LONG") << withApp1(plain, block({{OrientationTag, LongType, 1, 6 << 16}})) << 1;
    QTest::addRow("two values") << withApp1(plain, block({{OrientationTag, ShortType, 2, 6}})) << 1;
    QByteArray cut = block({{OrientationTag, ShortType, 1, 6}});
    QTest::addRow("directory cut short") << withApp1(plain, cut.first(cut.size() - 8)) << 1;
    QByteArray farDirectory = block({{OrientationTag, ShortType, 1, 6}});
    farDirectory[6 + 7] = char(200); // the directory's offset past the block
    QTest::addRow("directory past the block") << withApp1(plain, farDirectory) << 1;
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41);
    // Only the first APP1 segment is looked at, as Qt's reader does.
    QTest::addRow("an XMP block after") << withOrientation(withApp1(plain, xmp), 6) << 6;
    QTest::addRow("an XMP block first") << withApp1(withOrientation(plain, 6), xmp) << 1;
}

void TestUpright::orientationAsQtReadsIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, orientation);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const std::optional<JpegHeader> header = jpegHeader(buffer, 1 << 20);
    QVERIFY(header);
    QCOMPARE(header->orientation, orientation);
    QVERIFY(buffer.seek(0));
    QImageReader reader(&buffer, "jpeg");
    QCOMPARE(reader.transformation(), upright::ofExif(orientation));
}

void TestUpright::storedRectHoldsTheUprightRect()
{
    // Half-transparent pixels, held unpremultiplied: turned, they keep their values bit for bit.
    QImage stored(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 1 + (x + y * 37) % 254));
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const upright::Turn turn = upright::ofExif(orientation);
        const QImage whole = upright::turned(stored, turn);
        QCOMPARE(whole.size(), upright::size(stored.size(), turn));
        QCOMPARE(whole.format(), QImage::Format_ARGB32);
        for (const QRect &rect : {QRect(0, 0, 5, 4), QRect(3, 2, 9, 6), QRect(QPoint(0, 0), whole.size()),
                 QRect(whole.width() - 4, whole.height() - 3, 4, 3)}) {
            const QRect from = upright::storedRect(rect, stored.size(), turn);
            QVERIFY2(upright::turned(stored.copy(from), turn) == whole.copy(rect),
                qPrintable(u"orientation %1"_s.arg(orientation)));
        }
    }
}

void TestUpright::loadedUpright_data()
{
    QTest::addColumn<int>("orientation");
    for (int value = 1; value <= 8; ++value)
        QTest::addRow("%d", value) << value;
}

void TestUpright::loadedUpright()
{
    // A portrait burst of 2 x 3 cells, 600 x 1200 upright; stored 1200 x 600 where the camera was turned.
    QFETCH(int, orientation);
    const QImage upright = uprightCells({600, 1200}, 2, 3);
    const QByteArray path =
        write(u"turned.jpg"_s, withOrientation(jpeg(storedAs(upright, orientation)), orientation));
    const PictureLoader::Result loaded = PictureLoader::load(path);
    QCOMPARE(loaded.status, PictureLoader::Status::Loaded);
    QCOMPARE(loaded.picture.size(), QSize(600, 1200));
    QCOMPARE(loaded.picture, readByQt(path));
    const QString wrong = cellsUpright(loaded.picture, 2, 3);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(PictureClip::cellRect(loaded.picture.size(), 2, 3, 5), QRect(300, 800, 300, 400));
}

void TestUpright::tiffTurnedAsQtReadsIt()
{
    // A TIFF's orientation tag, which Qt's reader honours too.
    const QImage upright = uprightCells({120, 240}, 2, 3);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(storedAs(upright, 6)));
    const QByteArray path = write(u"turned.tif"_s, bytes);
    const PictureLoader::Result loaded = PictureLoader::load(path);
    QCOMPARE(loaded.status, PictureLoader::Status::Loaded);
    QCOMPARE(loaded.picture, upright.convertToFormat(QImage::Format_RGB888));
    QCOMPARE(loaded.picture, readByQt(path));
}

void TestUpright::firstCellIsTheUprightCell_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size"); // upright
    for (int value = 1; value <= 8; ++value)
        QTest::addRow("%d", value) << value << QSize(640, 480);
    // Large enough for a reduced picture of the whole.
    QTest::addRow("6, with a reduced picture") << 6 << QSize(1800, 2400);
    QTest::addRow("8, with a reduced picture") << 8 << QSize(1800, 2400);
}

void TestUpright::firstCellIsTheUprightCell()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    const QImage upright = uprightCells(size, 4, 4);
    const QByteArray path =
        write(u"first.jpg"_s, withOrientation(jpeg(storedAs(upright, orientation)), orientation));
    const std::optional<firstcell::Plan> plan = firstcell::plan(path, {4, 4});
    QVERIFY(plan);
    QCOMPARE(plan->picture, size);
    QCOMPARE(plan->cell, PictureClip::cellRect(size, 4, 4, 0));
    const PictureLoader::Result whole = PictureLoader::load(path);
    QCOMPARE(whole.status, PictureLoader::Status::Loaded);
    const QImage cell = firstcell::decodeCell(path, *plan);
    QCOMPARE(cell.format(), whole.picture.format());
    // Pixel for pixel what the cut shows of the whole picture.
    QCOMPARE(cell, whole.picture.copy(plan->cell));
    if (size.width() * size.height() < 4 * 1024 * 1024)
        return;
    QCOMPARE(plan->small, size.scaled(256, 256, Qt::KeepAspectRatio));
    const QImage small = firstcell::decodeSmall(path, *plan);
    QCOMPARE(small.size(), plan->small);
    const QString wrong = cellsUpright(small, 4, 4);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestUpright::orientationReadOtherwiseByQtLeavesNoFirstCell()
{
    // The orientation in the second directory only, where Qt's reader looks too and the header walk not:
    // the cell decoded by itself would be turned otherwise than the plan's, so there is none. Square
    // cells, whose size does not tell the turn.
    const QImage upright = uprightCells({640, 640}, 4, 4);
    const Entry make {0x010f, 2, 4, 0x41424300};
    const QByteArray bytes =
        withApp1(jpeg(storedAs(upright, 6)), block({make}, true, {{OrientationTag, ShortType, 1, 6}}));
    const QByteArray path = write(u"second.jpg"_s, bytes);
    QCOMPARE(QImageReader(QFile::decodeName(path)).transformation(), QImageIOHandler::TransformationRotate90);
    const std::optional<firstcell::Plan> plan = firstcell::plan(path, {4, 4});
    QVERIFY(plan);
    QCOMPARE(plan->turn, QImageIOHandler::TransformationNone);
    QVERIFY(firstcell::decodeCell(path, *plan).isNull());
    QCOMPARE(PictureLoader::load(path).picture, readByQt(path));
}

void TestUpright::turnedPictureTooLargeForTwoCopiesIsRefused()
{
    // A frame header announcing 16384 x 12289 pixels, over the 3 * 2^26 a picture turned a quarter may
    // have: refused before the decoder takes memory for it. Turned half a turn, it is no such picture.
    QByteArray small = jpeg(uprightCells({64, 48}, 2, 2));
    const qsizetype frame = small.indexOf("\xff\xc0");
    QVERIFY(frame > 0);
    small[frame + 5] = char(12289 >> 8);
    small[frame + 6] = char(12289 & 0xff);
    small[frame + 7] = char(16384 >> 8);
    small[frame + 8] = char(16384 & 0xff);
    QCOMPARE(PictureLoader::load(write(u"huge6.jpg"_s, withOrientation(small, 6))).status,
        PictureLoader::Status::InvalidPicture);
    QCOMPARE(PictureLoader::load(write(u"huge8.jpg"_s, withOrientation(small, 8))).status,
        PictureLoader::Status::InvalidPicture);
}

QTEST_GUILESS_MAIN(TestUpright)
#include "tst_upright.moc"
