#include "viewer/cellzoom.h"

#include <QTest>

// The zoom steps, the size a cell is drawn at and the factor that fits a cell into the view frame.
class TestCellZoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steps_data();
    void steps();
    void scaledSize_data();
    void scaledSize();
    void fitFactor_data();
    void fitFactor();
    void fittedCellFillsTheArea_data();
    void fittedCellFillsTheArea();
    void enlargingKeepsPixelsSquare();
};

void TestCellZoom::steps_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    const QSize small(20, 15);
    QTest::addRow("1:1") << 1.0 << small << 2.0 << 2.0 / 3;
    QTest::addRow("whole factors upwards") << 4.0 << small << 5.0 << 3.0;
    QTest::addRow("a fitted factor goes to its neighbours") << 2.37 << small << 3.0 << 2.0;
    QTest::addRow("just below a step is not the step") << 2.0 - 1e-6 << small << 2.0 << 1.0;
    QTest::addRow("reducing") << 0.5 << small << 2.0 / 3 << 1.0 / 3;
    QTest::addRow("largest step") << 16.0 << small << 16.0 << 12.0;
    QTest::addRow("smallest step") << 1.0 / 16 << small << 1.0 / 12 << 1.0 / 16;
    QTest::addRow("beyond the steps") << 40.0 << small << 40.0 << 16.0;
    // 2048 x 1536 at 16 would be 32768 wide, just allowed; 3000 wide stops at 10 (30000).
    QTest::addRow("a large cell at the last side allowed") << 12.0 << QSize(2048, 1536) << 16.0 << 10.0;
    QTest::addRow("a larger cell stops earlier") << 10.0 << QSize(3000, 100) << 10.0 << 8.0;
    QTest::addRow("too large even at 1:1") << 1.0 << QSize(40000, 10) << 1.0 << 2.0 / 3;
    // The limit holds for either side: a tall cell stops as a wide one does.
    QTest::addRow("a tall cell at the last side allowed") << 12.0 << QSize(1536, 2048) << 16.0 << 10.0;
    QTest::addRow("a taller cell stops earlier") << 10.0 << QSize(100, 3000) << 10.0 << 8.0;
    QTest::addRow("too tall even at 1:1") << 1.0 << QSize(10, 40000) << 1.0 << 2.0 / 3;
}

void TestCellZoom::steps()
{
    QFETCH(double, factor);
    QFETCH(QSize, cell);
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(cellzoom::zoomedIn(factor, cell), in);
    QCOMPARE(cellzoom::zoomedOut(factor), out);
}

void TestCellZoom::scaledSize_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    QTest::addRow("1:1 is the cell") << QSize(20, 15) << 1.0 << QSize(20, 15);
    QTest::addRow("2x") << QSize(20, 15) << 2.0 << QSize(40, 30);
    QTest::addRow("halves round away from zero") << QSize(21, 15) << 0.5 << QSize(11, 8);
    QTest::addRow("never below one pixel") << QSize(3, 2) << 1.0 / 16 << QSize(1, 1);
    QTest::addRow("an empty cell stays empty") << QSize(0, 15) << 4.0 << QSize(0, 60);
}

void TestCellZoom::scaledSize()
{
    QFETCH(QSize, cell);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    QCOMPARE(cellzoom::scaledSize(cell, factor), scaled);
}

void TestCellZoom::fitFactor_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("factor");
    QTest::addRow("enlarged to the height") << QSize(20, 15) << QSize(400, 150) << 10.0;
    QTest::addRow("enlarged to the width") << QSize(20, 15) << QSize(100, 600) << 5.0;
    QTest::addRow("reduced") << QSize(640, 480) << QSize(320, 400) << 0.5;
    QTest::addRow("beyond the largest step") << QSize(2, 2) << QSize(1000, 1000) << 500.0;
    QTest::addRow("a huge cell below the smallest step")
        << QSize(32000, 100) << QSize(100, 100) << 100 / 32000.0;
    QTest::addRow("empty cell") << QSize(0, 10) << QSize(400, 200) << 1.0;
    QTest::addRow("no room") << QSize(20, 15) << QSize(0, 200) << 1.0;
}

void TestCellZoom::fitFactor()
{
    QFETCH(QSize, cell);
    QFETCH(QSize, area);
    QFETCH(double, factor);
    QCOMPARE(cellzoom::fitFactor(cell, area), factor);
}

void TestCellZoom::fittedCellFillsTheArea_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QSize>("frame");
    QTest::addRow("burst frame in the start frame") << QSize(160, 120) << QSize(420, 224);
    QTest::addRow("odd sizes") << QSize(7, 3) << QSize(421, 223);
    QTest::addRow("tall cell") << QSize(33, 700) << QSize(1901, 997);
    QTest::addRow("large cell, small frame") << QSize(2048, 1536) << QSize(422, 269);
    QTest::addRow("thirds") << QSize(3, 3) << QSize(110, 130);
}

void TestCellZoom::fittedCellFillsTheArea()
{
    QFETCH(QSize, cell);
    QFETCH(QSize, frame);
    const int border = 2;
    const QSize area = cellzoom::fitArea(frame, border);
    QCOMPARE(area, frame - QSize(2 * (border + cellzoom::FitMargin), 2 * (border + cellzoom::FitMargin)));
    const QSize fitted = cellzoom::scaledSize(cell, cellzoom::fitFactor(cell, area));
    // Inside the area, touching it on one side, in the cell's proportions to the pixel.
    QVERIFY2(fitted.width() <= area.width() && fitted.height() <= area.height(), "outside the area");
    QVERIFY(fitted.width() == area.width() || fitted.height() == area.height());
    QVERIFY(qAbs(fitted.width() * cell.height() - fitted.height() * cell.width())
        <= std::max(cell.width(), cell.height()));
}

void TestCellZoom::enlargingKeepsPixelsSquare()
{
    QVERIFY(!cellzoom::smoothAt(1));
    QVERIFY(!cellzoom::smoothAt(2.37));
    QVERIFY(cellzoom::smoothAt(0.999));
}

QTEST_GUILESS_MAIN(TestCellZoom)
#include "tst_cellzoom.moc"
