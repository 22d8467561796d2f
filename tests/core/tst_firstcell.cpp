#include "reading/firstcell.h"

#include "reading/pictureloader.h"
#include "viewer/pictureclip.h"

#include "gridpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A picture of flat cells, each of its own colour, with a little texture so that the JPEG is not trivial.
QImage cells(QSize size, int columns = 4, int rows = 4)
{
    const QSize cell(size.width() / columns, size.height() / rows);
    QImage picture =
        gridpicture::draw({.columns = columns,
                              .rows = rows,
                              .cell = cell,
                              .remainder = size - QSize(columns * cell.width(), rows * cell.height())},
            [](QPainter &painter, int n, const QRect &frame) {
                painter.fillRect(frame, QColor::fromHsv((n * 47) % 360, 200, 120 + (n * 13) % 120));
            });
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    for (int y = 0; y < size.height(); y += 7)
        painter.drawLine(0, y, size.width(), y + 3);
    painter.end();
    return picture;
}

QByteArray jpeg(const QImage &picture, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

QByteArray png(const QImage &picture)
{
    return gridpicture::encoded(picture, "PNG");
}

QByteArray write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
    return QFile::encodeName(path);
}

} // namespace

class TestFirstCell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void plan_data();
    void plan();
    void cellIsThatOfTheWholePicture_data();
    void cellIsThatOfTheWholePicture();
    void smallPictureForTheThumbnail();
    void fileReplacedSinceItsPlanGivesNoCell();
    void cellAskedOfAFileSpoiledSinceItsPlanIsNone_data();
    void cellAskedOfAFileSpoiledSinceItsPlanIsNone();

private:
    QTemporaryDir m_dir;
};

void TestFirstCell::plan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QRect>("cell"); // empty: no plan
    QTest::addColumn<bool>("decoded"); // the loader's checks pass, and the cell is decoded

    const QImage picture = cells({160, 120});
    const QByteArray baseline = jpeg(picture);
    QTest::addRow("baseline 4x4") << baseline << 4 << 4 << QRect(0, 0, 40, 30) << true;
    QTest::addRow("baseline 2x2: a quarter") << baseline << 2 << 2 << QRect(0, 0, 80, 60) << true;
    QTest::addRow("grey") << jpeg(picture.convertToFormat(QImage::Format_Grayscale8)) << 4 << 4
                          << QRect(0, 0, 40, 30) << true;
    // Data after a complete picture is not read, by the loader either.
    QTest::addRow("data after the picture")
        << baseline + QByteArray(5000, 'x') << 4 << 4 << QRect(0, 0, 40, 30) << true;
    // The loader refuses a file without its end marker; so no cell of it shows.
    QTest::addRow("cut off") << baseline.first(baseline.size() * 3 / 4) << 4 << 4 << QRect(0, 0, 40, 30)
                             << false;
    // The whole or half of the picture is decoded about as soon as the picture itself.
    QTest::addRow("1x1") << baseline << 1 << 1 << QRect() << false;
    QTest::addRow("2x1") << baseline << 2 << 1 << QRect() << false;
    QTest::addRow("more columns than pixels") << baseline << 200 << 1 << QRect() << false;
    // Decoded whole before the first line comes out.
    QTest::addRow("progressive") << jpeg(picture, true) << 4 << 4 << QRect() << false;
    QTest::addRow("no JPEG") << png(picture) << 4 << 4 << QRect() << false;
    QTest::addRow("empty") << QByteArray() << 4 << 4 << QRect() << false;
    QByteArray noFrame = baseline;
    noFrame[noFrame.indexOf("\xff\xc0")] = 0; // the start-of-frame marker broken
    QTest::addRow("broken marker") << noFrame << 4 << 4 << QRect() << false;
    // A first scan of one component of three: the decoder reads every scan before the first line.
    QByteArray oneComponentScan = baseline;
    const qsizetype scan = oneComponentScan.indexOf("\xff\xda");
    QVERIFY(scan > 0 && oneComponentScan.at(scan + 4) == 3);
    oneComponentScan[scan + 4] = 1;
    QTest::addRow("a scan of one component") << oneComponentScan << 4 << 4 << QRect() << false;
}

void TestFirstCell::plan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QRect, cell);
    QFETCH(bool, decoded);
    const QByteArray path = write(m_dir, u"plan.jpg"_s, bytes);
    const std::optional<firstcell::Plan> plan = firstcell::plan(path, {qint16(columns), qint16(rows)});
    QCOMPARE(plan.has_value(), !cell.isEmpty());
    if (!plan)
        return;
    QCOMPARE(plan->cell, cell);
    QCOMPARE(plan->picture, QSize(160, 120));
    QVERIFY(plan->small.isEmpty()); // small pictures are decoded whole about as soon
    QCOMPARE(firstcell::decodeCell(path, *plan).isNull(), !decoded);
    QCOMPARE(PictureLoader::load(path).status == PictureLoader::Status::Loaded, decoded);
}

void TestFirstCell::cellIsThatOfTheWholePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addRow("4x4 of 640x480") << QSize(640, 480) << 4 << 4;
    QTest::addRow("uneven 7x3 of 1001x333") << QSize(1001, 333) << 7 << 3;
    QTest::addRow("30x20 of 600x400") << QSize(600, 400) << 30 << 20;
}

void TestFirstCell::cellIsThatOfTheWholePicture()
{
    QFETCH(QSize, size);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const QByteArray path = write(m_dir, u"whole.jpg"_s, jpeg(cells(size, columns, rows)));
    const std::optional<firstcell::Plan> plan = firstcell::plan(path, {qint16(columns), qint16(rows)});
    QVERIFY(plan);
    const PictureLoader::Result whole = PictureLoader::load(path);
    QCOMPARE(whole.status, PictureLoader::Status::Loaded);
    const QImage cell = firstcell::decodeCell(path, *plan);
    QCOMPARE(cell.format(), whole.picture.format());
    // Pixel for pixel what the cut shows of the whole picture.
    QCOMPARE(cell, whole.picture.copy(PictureClip::cellRect(whole.picture.size(), columns, rows, 0)));
}

void TestFirstCell::smallPictureForTheThumbnail()
{
    const QByteArray path = write(m_dir, u"large.jpg"_s, jpeg(cells({2403, 1800})));
    const std::optional<firstcell::Plan> plan = firstcell::plan(path, {4, 4});
    QVERIFY(plan);
    QCOMPARE(plan->small, QSize(256, 191));
    const QImage small = firstcell::decodeSmall(path, *plan);
    QCOMPARE(small.size(), QSize(256, 191));
    // Each cell's colour where the cell is, as far as a reduced decode keeps it.
    for (int n = 0; n < 16; ++n) {
        const QColor seen = small.pixelColor((n % 4) * 64 + 32, (n / 4) * 48 + 24);
        const int apart = qAbs(seen.hue() - (n * 47) % 360);
        QVERIFY2(qMin(apart, 360 - apart) < 12, qPrintable(QString::number(n)));
    }
}

void TestFirstCell::fileReplacedSinceItsPlanGivesNoCell()
{
    // Planned for 640 x 480, then written again 320 x 240: the cell planned is not there any more, and
    // none is given rather than one of another size.
    const QByteArray path = write(m_dir, u"replaced.jpg"_s, jpeg(cells({640, 480})));
    const std::optional<firstcell::Plan> plan = firstcell::plan(path, {2, 2});
    QVERIFY(plan);
    QCOMPARE(plan->cell, QRect(0, 0, 320, 240));
    write(m_dir, u"replaced.jpg"_s, jpeg(cells({320, 200})));
    QVERIFY(firstcell::decodeCell(path, *plan).isNull());

    // Nor the thumbnail's reduced picture, which would be a reduction of a picture whose size no check saw.
    const QByteArray large = write(m_dir, u"replacedlarge.jpg"_s, jpeg(cells({2403, 1800})));
    const std::optional<firstcell::Plan> largePlan = firstcell::plan(large, {4, 4});
    QVERIFY(largePlan && !largePlan->small.isEmpty());
    write(m_dir, u"replacedlarge.jpg"_s, jpeg(cells({2800, 2100})));
    QVERIFY(firstcell::decodeSmall(large, *largePlan).isNull());
}

void TestFirstCell::cellAskedOfAFileSpoiledSinceItsPlanIsNone_data()
{
    QTest::addColumn<QByteArray>("spoiled");
    const QByteArray whole = jpeg(cells({640, 480}));
    QTest::addRow("cut short") << whole.first(whole.size() / 2);
    QTest::addRow("cut short after its header") << whole.first(whole.indexOf("\xff\xda") + 20);
    QByteArray huge = whole;
    const qsizetype frame = huge.indexOf("\xff\xc0");
    QVERIFY(frame > 0);
    huge[frame + 5] = huge[frame + 7] = char(0xea); // 60000 x 60000: beyond the loader's pixels
    huge[frame + 6] = huge[frame + 8] = char(0x60);
    QTest::addRow("huge") << huge;
    QTest::addRow("no JPEG any more") << png(cells({640, 480}));
    QTest::addRow("empty") << QByteArray();
}

// A cell asked for while the whole picture is read is decoded from the first cell's plan: the file written
// again meanwhile gives no cell, and ends its decode at once.
void TestFirstCell::cellAskedOfAFileSpoiledSinceItsPlanIsNone()
{
    QFETCH(QByteArray, spoiled);
    const QByteArray path = write(m_dir, u"spoiled.jpg"_s, jpeg(cells({640, 480})));
    const std::optional<firstcell::Plan> first = firstcell::plan(path, {4, 4});
    QVERIFY(first);
    const std::optional<firstcell::Plan> last = firstcell::planCell(*first, {4, 4}, 15);
    QVERIFY(last);
    QCOMPARE(last->cell, QRect(480, 360, 160, 120));
    QVERIFY(!firstcell::decodeCell(path, *last).isNull());
    write(m_dir, u"spoiled.jpg"_s, spoiled);
    QVERIFY(firstcell::decodeCell(path, *last).isNull());
}

QTEST_GUILESS_MAIN(TestFirstCell)
#include "tst_firstcell.moc"
