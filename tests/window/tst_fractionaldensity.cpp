// The main window on a screen of 192 logical dots per inch, 7.5 twips per pixel: a density whose twips per
// pixel are no whole number. CTest runs this program with QT_FONT_DPI=192 (without high-density scaling), so
// the window reads the density from its screen as it does anywhere else.
#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/cellview.h"

#include <QGroupBox>

#include <cmath>

using namespace windowtesting;

class TestFractionalDensity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenHasTheDensity();
    void layoutRoundsTwipsPerPixelOnlyWhereItShould();
};

void TestFractionalDensity::screenHasTheDensity()
{
    const auto window = showWindow();
    QCOMPARE(window->logicalDpiX(), 192);
    QCOMPARE(window->twipsPerPixelX(), 7.5);
    QCOMPARE(window->twipsPerPixelY(), 7.5);
}

void TestFractionalDensity::layoutRoundsTwipsPerPixelOnlyWhereItShould()
{
    const auto window = showWindow();
    window->resize(900, 1000);
    QTRY_COMPARE(window->size(), QSize(900, 1000));
    // Width from the rounded 8 twips per pixel: outer width x 7.5 / 8 - 25.
    const int outer = window->frameGeometry().width();
    const int frameWidth = qRound(outer * 7.5 / 8 - 25);
    auto *viewFrame = control<QGroupBox>(*window, "Frame4");
    // Placed at 150, 2520 twips; its height is the client's less its top and 30 pixels.
    QCOMPARE(viewFrame->geometry(), QRect(20, 336, frameWidth, 1000 - 336 - 30));
    // Inside its border of 2 pixels, the cell view's start box of 5295 x 2895 twips at 7.5 twips per pixel.
    const QSize inner = cellView(*window)->innerSize();
    QCOMPARE(inner, QSize(706 - 4, 386 - 4));
    // Left: half the difference x 8 twips, placed with the real 7.5 twips per pixel.
    QCOMPARE(cellView(*window)->pos(),
        QPoint(std::lround((frameWidth - inner.width()) / 2.0 * 8 / 7.5),
            std::lround((viewFrame->height() - inner.height()) / 2.0 * 8 / 7.5)));
    // The status bar is 375 twips high: 50 pixels at 7.5 twips per pixel.
    QCOMPARE(statusBar(*window)->geometry(), QRect(0, 1000 - 50, 900, 50));
}

QTEST_MAIN(TestFractionalDensity)
#include "tst_fractionaldensity.moc"
