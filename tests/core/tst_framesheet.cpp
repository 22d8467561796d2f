// The frames of an animation laid out again as one picture, cut back into the same cells.
#include "animationmaker.h"
#include "export/cellsheet.h"
#include "viewer/pictureclip.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each data row composes numbered 5 x 3 frames into a sheet with CellSheet::compose, then cuts
// that sheet with a PictureClip of the same grid, so writer and reader must agree on the order and
// place of cells. Refusals are told by a non-empty error.
class TestFrameSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetIsCutBackIntoTheSameCells_data();
    void sheetIsCutBackIntoTheSameCells();
    void sheetRefusesWhatItCannotLayOut();
};

void TestFrameSheet::sheetIsCutBackIntoTheSameCells_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("format");
    QTest::addRow("12 frames in 4 x 3") << 12 << 4 << 3 << int(QImage::Format_ARGB32);
    QTest::addRow("12 frames in 3 x 4") << 12 << 3 << 4 << int(QImage::Format_ARGB32);
    // Six places for five frames: index 5 is left over for the check of unfilled places.
    QTest::addRow("5 frames in 3 x 2, one place empty") << 5 << 3 << 2 << int(QImage::Format_RGB32);
    QTest::addRow("half-transparent frames in 2 x 1") << 2 << 2 << 1 << int(QImage::Format_ARGB32);
    QTest::addRow("16-bit frames") << 4 << 2 << 2 << int(QImage::Format_RGBA64);
    QTest::addRow("indexed frames") << 3 << 1 << 3 << int(QImage::Format_Indexed8);
}

void TestFrameSheet::sheetIsCutBackIntoTheSameCells()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, format);
    QList<QImage> pictures;
    QList<Cell> cells;
    for (int n = 0; n < count; ++n) {
        QImage picture = animationmaker::framePicture(n, {5, 3});
        // A pass through premultiplied colour would show here: at alpha 77, red 200 is stored as
        // 60 and comes back as about 199.
        picture.setPixel(1, 1, qRgba(200, 10, 70, 77)); // kept as it is, unpremultiplied
        pictures.append(picture.convertToFormat(QImage::Format(format)));
        cells.append({pictures.last(), pictures.last().rect()});
    }
    const CellSheet::Sheet sheet = CellSheet::compose(cells, columns, rows);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    // No gaps or margins: 4 x 3 cells make exactly 20 x 9 pixels.
    QCOMPARE(sheet.picture.size(), QSize(5 * columns, 3 * rows));
    PictureClip clip;
    clip.setPicture(sheet.picture);
    clip.setGrid(qint16(columns), qint16(rows));
    for (int n = 0; n < count; ++n) {
        const QImage back = clip.cell(n)->toImage();
        // QImage's comparison includes the format, so indexed frames are expected back as ARGB32,
        // while the other formats must survive the sheet unchanged.
        const QImage expected = format == QImage::Format_Indexed8
            ? pictures.at(n).convertToFormat(QImage::Format_ARGB32)
            : pictures.at(n);
        QCOMPARE(back, expected);
    }
    // Runs only when the grid has spare places. The mask drops alpha, so clear and opaque black
    // both pass.
    for (int n = count; n < columns * rows; ++n)
        QCOMPARE(clip.cell(n)->toImage().pixel(0, 0) & 0xffffff, 0u);
}

void TestFrameSheet::sheetRefusesWhatItCannotLayOut()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QImage other(4, 5, QImage::Format_RGB32);
    const Cell cell {picture, picture.rect()};
    QVERIFY(!CellSheet::compose({}, 1, 1).error.isEmpty());
    QCOMPARE(CellSheet::compose({cell, cell, cell}, 1, 2).error, u"3 cells do not fit a grid of 1 x 2."_s);
    // Two places for two cells, but their heights differ, 4 against 5.
    QVERIFY(!CellSheet::compose({cell, Cell {other, other.rect()}}, 2, 1).error.isEmpty());
    QImage wide(1, 20000, QImage::Format_RGB32);
    // One cell fits the count; the sheet would be 20000 x 20000 pixels, about 1.6 GB at four bytes
    // each.
    QVERIFY(!CellSheet::compose({Cell {wide, wide.rect()}}, 20000, 1).error.isEmpty());
    QVERIFY(CellSheet::compose({cell}, 1, 1).error.isEmpty());
}

QTEST_GUILESS_MAIN(TestFrameSheet)
#include "tst_framesheet.moc"
