/*
 * Checks the cellzoom functions as plain arithmetic on sizes, points and factors, without a
 * window. Qt Test runs a slot that has a _data twin once per row and hands it the row's values by
 * column name, so the names and types in addColumn and QFETCH must agree. Most expected values are
 * worked out by hand and written as literals. Fitted cells and clamped pans are also held to
 * general rules, which catch rounding that goes one pixel too far. The tests share no state and
 * can run in any order.
 */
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
    void panStaysWithinTheCell_data();
    void panStaysWithinTheCell();
    void zoomKeepsTheCentreInSight_data();
    void zoomKeepsTheCentreInSight();
};

// "in" and "out" are the factors expected one step up and one step down from "factor". Only the
// way up depends on the cell, whose enlarged sides are limited.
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
    // Taken for the step 2, this factor would go up to 3. It has to reach 2 first.
    QTest::addRow("just below a step is not the step") << 2.0 - 1e-6 << small << 2.0 << 1.0;
    QTest::addRow("reducing") << 0.5 << small << 2.0 / 3 << 1.0 / 3;
    // At either end of the steps the factor is returned unchanged.
    QTest::addRow("largest step") << 16.0 << small << 16.0 << 12.0;
    QTest::addRow("smallest step") << 1.0 / 16 << small << 1.0 / 12 << 1.0 / 16;
    // Going in from 40 must not fall back to 16, the largest step, which would shrink the cell;
    // going out does lead there.
    QTest::addRow("beyond the steps") << 40.0 << small << 40.0 << 16.0;
    // 2048 x 1536 at 16 would be 32768 wide, just allowed; 3000 wide stops at 10 (30000).
    QTest::addRow("a large cell at the last side allowed") << 12.0 << QSize(2048, 1536) << 16.0 << 10.0;
    // The next step, 12, would make 3000 pixels 36000, past the limit of 32768, so the factor
    // stays at 10.
    QTest::addRow("a larger cell stops earlier") << 10.0 << QSize(3000, 100) << 10.0 << 8.0;
    // 40000 is over the limit already. Zooming in keeps the factor, and zooming out stays
    // possible.
    QTest::addRow("too large even at 1:1") << 1.0 << QSize(40000, 10) << 1.0 << 2.0 / 3;
    // The limit holds for either side: a tall cell stops as a wide one does.
    QTest::addRow("a tall cell at the last side allowed") << 12.0 << QSize(1536, 2048) << 16.0 << 10.0;
    QTest::addRow("a taller cell stops earlier") << 10.0 << QSize(100, 3000) << 10.0 << 8.0;
    QTest::addRow("too tall even at 1:1") << 1.0 << QSize(10, 40000) << 1.0 << 2.0 / 3;
}

// zoomedOut takes no cell, as the side limit only binds upwards.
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
    // 21 * 0.5 = 10.5 gives 11 and 15 * 0.5 = 7.5 gives 8.
    QTest::addRow("halves round away from zero") << QSize(21, 15) << 0.5 << QSize(11, 8);
    // 3 / 16 and 2 / 16 would both round to 0, so each side is raised to 1.
    QTest::addRow("never below one pixel") << QSize(3, 2) << 1.0 / 16 << QSize(1, 1);
    // The minimum of one pixel must not apply to a side of 0, or an empty cell would become
    // drawable; the other side still scales, 15 * 4 = 60.
    QTest::addRow("an empty cell stays empty") << QSize(0, 15) << 4.0 << QSize(0, 60);
}

void TestCellZoom::scaledSize()
{
    QFETCH(QSize, cell);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    QCOMPARE(cellzoom::scaledSize(cell, factor), scaled);
}

// The factor is the smaller of the two ratios of area to cell, so that neither side sticks out.
void TestCellZoom::fitFactor_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("factor");
    // The width would allow 400 / 20 = 20, but the height only 150 / 15 = 10.
    QTest::addRow("enlarged to the height") << QSize(20, 15) << QSize(400, 150) << 10.0;
    QTest::addRow("enlarged to the width") << QSize(20, 15) << QSize(100, 600) << 5.0;
    QTest::addRow("reduced") << QSize(640, 480) << QSize(320, 400) << 0.5;
    // Fitting is not bound to the zoom steps, neither to 16 at the top nor, in the next row, to 1
    // / 16 at the bottom.
    QTest::addRow("beyond the largest step") << QSize(2, 2) << QSize(1000, 1000) << 500.0;
    QTest::addRow("a huge cell below the smallest step")
        << QSize(32000, 100) << QSize(100, 100) << 100 / 32000.0;
    // An empty cell has no ratio to take, as its width of 0 would be the divisor; 1 is the answer
    // then, and also where the area has no room.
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

// Runs the whole path from frame to area to factor to drawn size, as errors of rounding only show
// once the factor is multiplied back.
void TestCellZoom::fittedCellFillsTheArea()
{
    QFETCH(QSize, cell);
    QFETCH(QSize, frame);
    const int border = 2;
    const QSize area = cellzoom::fitArea(frame, border);
    // Border and margin are each taken off on both sides, hence twice per axis.
    QCOMPARE(area, frame - QSize(2 * (border + cellzoom::FitMargin), 2 * (border + cellzoom::FitMargin)));
    const QSize fitted = cellzoom::scaledSize(cell, cellzoom::fitFactor(cell, area));
    // Inside the area, touching it on one side, in the cell's proportions to the pixel.
    QVERIFY2(fitted.width() <= area.width() && fitted.height() <= area.height(), "outside the area");
    // A factor slightly too small could round to one pixel less on both axes and leave a gap all
    // round.
    QVERIFY(fitted.width() == area.width() || fitted.height() == area.height());
    // Compares the proportions by cross products, without dividing. Each side is rounded by at
    // most half a pixel, so the products differ by at most half the sum of the cell's sides, which
    // is never more than the longer one: for 7 x 3 that is 5, within 7.
    QVERIFY(qAbs(fitted.width() * cell.height() - fitted.height() * cell.width())
        <= std::max(cell.width(), cell.height()));
}

// The bound is exactly 1: smoothing starts only below it, where several cell pixels share one
// drawn pixel.
void TestCellZoom::enlargingKeepsPixelsSquare()
{
    QVERIFY(!cellzoom::smoothAt(1));
    QVERIFY(!cellzoom::smoothAt(2.37));
    QVERIFY(cellzoom::smoothAt(0.999));
}

// "centred" is the view's top left corner when centred in the frame, and a pan is an offset from
// there, so the view is placed at centred + pan.
void TestCellZoom::panStaysWithinTheCell_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("centred");
    QTest::addColumn<QPoint>("pan");
    QTest::addColumn<QPoint>("clamped");
    // A 300 x 200 view centred in a 100 x 80 frame goes 100 either way across, 60 up and down.
    const QSize large(300, 200);
    const QSize frame(100, 80);
    // (100 - 300) / 2 = -100 and (80 - 200) / 2 = -60.
    const QPoint centred(-100, -60);
    QTest::addRow("centred") << large << frame << centred << QPoint() << QPoint();
    QTest::addRow("within") << large << frame << centred << QPoint(30, -20) << QPoint(30, -20);
    QTest::addRow("left edge") << large << frame << centred << QPoint(500, 0) << QPoint(100, 0);
    QTest::addRow("right edge") << large << frame << centred << QPoint(-500, 7) << QPoint(-100, 7);
    QTest::addRow("top edge") << large << frame << centred << QPoint(3, 500) << QPoint(3, 60);
    // One pixel past the limit: at -60 the view's top is at -120, and its 200 rows end exactly at
    // the frame's 80.
    QTest::addRow("bottom edge") << large << frame << centred << QPoint(0, -61) << QPoint(0, -60);
    QTest::addRow("at the edges exactly")
        << large << frame << centred << QPoint(100, -60) << QPoint(100, -60);
    QTest::addRow("corner") << large << frame << centred << QPoint(1000, -1000) << QPoint(100, -60);
    // The height equals the frame's, so there is nothing to pan to and the 25 is dropped.
    QTest::addRow("only wider") << QSize(300, 80) << frame << QPoint(-100, 0) << QPoint(10, 25)
                                << QPoint(10, 0);
    QTest::addRow("only taller") << QSize(60, 200) << frame << QPoint(20, -60) << QPoint(10, -25)
                                 << QPoint(0, -25);
    QTest::addRow("smaller than the frame")
        << QSize(50, 40) << frame << QPoint(25, 20) << QPoint(-7, 7) << QPoint();
    // Centring in whole pixels leaves one more pixel on one side.
    QTest::addRow("odd room, far side")
        << large << QSize(101, 80) << QPoint(-100, -60) << QPoint(-500, 0) << QPoint(-99, 0);
    // The room is 101 - 300 = -199, centred at -100. The near edge is reached by +100, the far one
    // by -99, so the limits are not symmetric.
    QTest::addRow("odd room, near side")
        << large << QSize(101, 80) << QPoint(-100, -60) << QPoint(500, 0) << QPoint(100, 0);
}

void TestCellZoom::panStaysWithinTheCell()
{
    QFETCH(QSize, view);
    QFETCH(QSize, frame);
    QFETCH(QPoint, centred);
    QFETCH(QPoint, pan);
    QFETCH(QPoint, clamped);
    const QPoint result = cellzoom::clampedPan(pan, centred, view, frame);
    QCOMPARE(result, clamped);
    // Where the view is longer, it covers the frame wholly along that axis.
    const QRect placed(centred + result, view);
    // QRect::right() is left + width - 1, the last column inside, hence the - 1 on the frame's
    // side.
    if (view.width() > frame.width())
        QVERIFY(placed.left() <= 0 && placed.right() >= frame.width() - 1);
    if (view.height() > frame.height())
        QVERIFY(placed.top() <= 0 && placed.bottom() >= frame.height() - 1);
    // Clamping what is clamped changes nothing.
    QCOMPARE(cellzoom::clampedPan(result, centred, view, frame), result);
}

// A pan counts from the centred place, so scaling it by to / from keeps the same point of the cell
// in the middle of the frame.
void TestCellZoom::zoomKeepsTheCentreInSight_data()
{
    QTest::addColumn<QPoint>("pan");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QPoint>("zoomed");
    QTest::addRow("in") << QPoint(10, -20) << 2.0 << 4.0 << QPoint(20, -40);
    QTest::addRow("out") << QPoint(10, -20) << 4.0 << 2.0 << QPoint(5, -10);
    // 31 / 3 = 10.33 gives 10, and -1 / 3 = -0.33 gives 0, not -1.
    QTest::addRow("to a third, rounded") << QPoint(31, -1) << 1.0 << 1.0 / 3 << QPoint(10, 0);
    QTest::addRow("the same factor") << QPoint(7, 9) << 3.0 << 3.0 << QPoint(7, 9);
    // A factor of 0 cannot be divided by; the view goes back to the centre.
    QTest::addRow("no factor to go from") << QPoint(7, 9) << 0.0 << 3.0 << QPoint();
}

void TestCellZoom::zoomKeepsTheCentreInSight()
{
    QFETCH(QPoint, pan);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QPoint, zoomed);
    QCOMPARE(cellzoom::zoomedPan(pan, from, to), zoomed);
}

// The guiless main creates no GUI application, so the tests need no display. The moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCellZoom)
#include "tst_cellzoom.moc"
