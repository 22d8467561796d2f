#include "resources/twips.h"
#include "main_window/windowlayout.h"

#include <QTest>

class TestWindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundHalfEven_data();
    void roundHalfEven();
    void viewFrameAndCentre_data();
    void viewFrameAndCentre();
    void minimumOuterSize();
    void clientSizeWithMinimum_data();
    void clientSizeWithMinimum();
};

void TestWindowLayout::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::addRow("15") << 15.0 << 15;
    QTest::addRow("7.5 to even 8") << 7.5 << 8;
    QTest::addRow("6.5 to even 6") << 6.5 << 6;
    QTest::addRow("11.25") << 11.25 << 11;
    QTest::addRow("-2.5 to even -2") << -2.5 << -2;
}

void TestWindowLayout::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(twips::roundHalfEven(value), rounded);
}

void TestWindowLayout::viewFrameAndCentre_data()
{
    QTest::addColumn<double>("tpp");
    QTest::addColumn<int>("outerWidth"); // pixels
    QTest::addColumn<int>("clientHeight"); // pixels
    QTest::addColumn<QSize>("picture"); // inner size of the cell view, pixels
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPointF>("pictureTwips");

    // At 96 dpi: a 445-pixel window gives a 420-pixel frame; a 100-pixel cell sits at 160 px = 2400 twips.
    QTest::addRow("96 dpi, 420/100") << 15.0 << 445 << 484 << QSize(100, 50) << QSize(420, 286)
                                     << QPointF(2400, 1770);
    QTest::addRow("minimum window") << 15.0 << 447 << 467 << QSize(0, 0) << QSize(422, 269)
                                    << QPointF(3165, 2017.5);
    // A cell larger than the frame gets a negative offset, centred and clipped on both sides.
    QTest::addRow("cell wider than frame")
        << 15.0 << 445 << 484 << QSize(640, 400) << QSize(420, 286) << QPointF(-1650, -855);
    // 192 dpi: 7.5 twips per pixel, rounded to 8 for the arithmetic.
    QTest::addRow("7.5 twips per pixel")
        << 7.5 << 900 << 1000 << QSize(100, 100) << QSize(819, 802) << QPointF(2876, 2808);
}

void TestWindowLayout::viewFrameAndCentre()
{
    QFETCH(double, tpp);
    QFETCH(int, outerWidth);
    QFETCH(int, clientHeight);
    QFETCH(QSize, picture);
    QFETCH(QSize, frame);
    QFETCH(QPointF, pictureTwips);

    const int whole = twips::roundHalfEven(tpp);
    const QSize computed = windowlayout::viewFrameSize(outerWidth * tpp, clientHeight, 168, whole);
    QCOMPARE(computed, frame);
    QCOMPARE(windowlayout::centredPictureTwips(computed, picture, whole, whole), pictureTwips);
}

void TestWindowLayout::minimumOuterSize()
{
    // 6700 x 7000 twips: never below it, so the pixel size is rounded up.
    QCOMPARE(windowlayout::minimumOuterPixels(15), QSize(447, 467));
    QCOMPARE(windowlayout::minimumOuterPixels(7.5), QSize(894, 934));
    QCOMPARE(windowlayout::minimumOuterPixels(12), QSize(559, 584));
}

void TestWindowLayout::clientSizeWithMinimum_data()
{
    QTest::addColumn<double>("tpp");
    QTest::addColumn<QSize>("asked"); // client size, pixels
    QTest::addColumn<QSize>("frame"); // outer less client size, pixels
    QTest::addColumn<QSize>("client");

    // The start: 6525 x 7260 twips (435 x 484) is widened to the 447-pixel minimum outer width only.
    QTest::addRow("start, no frame") << 15.0 << QSize(435, 484) << QSize(0, 0) << QSize(447, 484);
    // openbox: 1-pixel borders, a title bar and a bottom edge, 2 x 25 pixels in all.
    QTest::addRow("start, openbox") << 15.0 << QSize(435, 484) << QSize(2, 25) << QSize(445, 484);
    QTest::addRow("dragged smaller, openbox") << 15.0 << QSize(100, 100) << QSize(2, 25) << QSize(445, 442);
    QTest::addRow("lower only") << 15.0 << QSize(700, 300) << QSize(2, 25) << QSize(700, 442);
    QTest::addRow("larger stays") << 15.0 << QSize(800, 600) << QSize(2, 25) << QSize(800, 600);
    // A frame larger than the minimum leaves a client area of at least one pixel.
    QTest::addRow("huge frame") << 15.0 << QSize(0, 0) << QSize(500, 500) << QSize(1, 1);
    QTest::addRow("7.5 twips per pixel") << 7.5 << QSize(870, 968) << QSize(4, 50) << QSize(890, 968);
}

void TestWindowLayout::clientSizeWithMinimum()
{
    QFETCH(double, tpp);
    QFETCH(QSize, asked);
    QFETCH(QSize, frame);
    QFETCH(QSize, client);
    QCOMPARE(windowlayout::clientSizeWithMinimum(asked, frame, tpp), client);
}

QTEST_GUILESS_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
