/*
 * Checks how a picture is cut into a grid of equal cells numbered in reading order from 0. The
 * table-driven test feeds sizes and indexes straight to the static cellRect(), with no clip
 * object. The other tests build a clip, give it a grid and sometimes a picture, then look at what
 * it accepts, refuses and hands out.
 */
#include "viewer/pictureclip.h"

#include <QTest>

class TestPictureClip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellRect_data();
    void cellRect();
    void cellsOutsideTheGridAreRefused();
    void refusedGridKeepsThePreviousOne();
    void cellsShareThePicture();
};

void TestPictureClip::cellRect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("rect");

    QTest::addRow("4x4 first") << QSize(640, 480) << 4 << 4 << 0 << QRect(0, 0, 160, 120);
    QTest::addRow("4x4 end of top row") << QSize(640, 480) << 4 << 4 << 3 << QRect(480, 0, 160, 120);
    QTest::addRow("4x4 second row starts at n = columns")
        << QSize(640, 480) << 4 << 4 << 4 << QRect(0, 120, 160, 120);
    QTest::addRow("4x4 last") << QSize(640, 480) << 4 << 4 << 15 << QRect(480, 360, 160, 120);
    // Index 5 in 3 columns is column 5 % 3 = 2 and row 5 / 3 = 1, hence (200, 100).
    QTest::addRow("3x2 reading order") << QSize(300, 200) << 3 << 2 << 5 << QRect(200, 100, 100, 100);
    // The remainder at the right and the bottom belongs to no cell.
    QTest::addRow("remainder unused") << QSize(103, 51) << 4 << 2 << 7 << QRect(75, 25, 25, 25);
    QTest::addRow("1x1 whole picture") << QSize(37, 23) << 1 << 1 << 0 << QRect(0, 0, 37, 23);
    // More columns than pixels: empty cells, never a crash.
    QTest::addRow("more columns than pixels") << QSize(100, 10) << 30000 << 1 << 29999 << QRect(0, 0, 0, 10);
    // 599 is the last of 30 * 20 cells; both cell sides round down to 0.
    QTest::addRow("1x1 picture cut 30x20") << QSize(1, 1) << 30 << 20 << 599 << QRect(0, 0, 0, 0);
}

void TestPictureClip::cellRect()
{
    QFETCH(QSize, picture);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, index);
    QFETCH(QRect, rect);
    QCOMPARE(PictureClip::cellRect(picture, columns, rows, index), rect);
}

void TestPictureClip::cellsOutsideTheGridAreRefused()
{
    PictureClip clip;
    clip.setPicture(QImage(40, 30, QImage::Format_RGB32));
    QVERIFY(clip.setGrid(4, 3));
    QVERIFY(clip.cell(11).has_value());
    // 4 * 3 cells end at index 11, so 12 is the first one refused.
    QVERIFY(!clip.cell(12).has_value());
    QVERIFY(!clip.cell(-1).has_value());
}

void TestPictureClip::refusedGridKeepsThePreviousOne()
{
    PictureClip clip;
    // The grid is accepted before there is a picture.
    QVERIFY(clip.setGrid(5, 2));
    QVERIFY(!clip.setGrid(0, 4));
    QVERIFY(!clip.setGrid(3, -2));
    QCOMPARE(clip.columns(), qint16(5));
    QCOMPARE(clip.rows(), qint16(2));
    QCOMPARE(clip.cellCount(), 10);
}

void TestPictureClip::cellsShareThePicture()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    // Filled before it is shared: a later write would detach this image and change the address
    // compared below.
    picture.fill(Qt::red);
    PictureClip clip;
    clip.setPicture(picture);
    QVERIFY(clip.setGrid(2, 2));
    const std::optional<Cell> cell = clip.cell(3);
    // Ends the test on an empty optional, before it is dereferenced.
    QVERIFY(cell);
    // Handing out a cell copies nothing: it refers to the one decoded picture.
    QCOMPARE(cell->source.constBits(), picture.constBits());
    QCOMPARE(cell->rect, QRect(32, 32, 32, 32));
}

// QImage needs no GUI application, so this runs without a display.
QTEST_GUILESS_MAIN(TestPictureClip)
#include "tst_pictureclip.moc"
