// A cell of the largest picture admitted, reduced in the window's cell view: the window keeps answering
// while it is fitted to the frame and zoomed, what it shows comes from the cell alone, and once reduced it
// is the cell averaged down to the view's size. A reduction superseded before it ends never shows.
#include "timergap.h"
#include "windowtesting.h"

#include "viewer/cellview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QThreadPool>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace {

constexpr int Side = 16384; // the largest picture admitted is 16384 x 16384
constexpr int Half = Side / 2;
constexpr int TimerMs = 20;
// The most processor time the window's thread may spend between two beats: a paint, never a reduction.
constexpr qint64 MaxBusyMs = 100;
constexpr int ReductionBoundMs = 20000;

// The picture's quarters, each a checker of single pixels in its colour and black: top left red, top
// right green, bottom left blue, bottom right white. Averaged down, a quarter turns to half its colour;
// sampled, it stays its colour or black.
const std::array<QRgb, 4> QuarterColours {
    qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

QImage quarteredChecker()
{
    QImage picture(Side, Side, QImage::Format_RGB32);
    if (picture.isNull())
        qFatal("no memory for a %d x %d picture", Side, Side);
    // The four kinds of line, copied down the picture.
    std::array<std::vector<QRgb>, 4> lines; // top even, top odd, bottom even, bottom odd
    for (int kind = 0; kind < 4; ++kind) {
        lines[kind].resize(Side);
        for (int x = 0; x < Side; ++x) {
            const QRgb colour = QuarterColours[(kind / 2) * 2 + (x < Half ? 0 : 1)];
            lines[kind][x] = (x + kind) % 2 ? qRgb(0, 0, 0) : colour;
        }
    }
    // Written by several threads: most of the time goes to the system's mapping of the memory.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    std::vector<std::thread> writers;
    constexpr int Writers = 8;
    for (int part = 0; part < Writers; ++part) {
        writers.emplace_back([&, part] {
            for (int y = part * Side / Writers; y < (part + 1) * Side / Writers; ++y)
                std::memcpy(bits + y * stride, lines[(y < Half ? 0 : 2) + y % 2].data(), Side * sizeof(QRgb));
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    return picture;
}

int quarterAt(QPointF at)
{
    return (at.y() < Half ? 0 : 2) + (at.x() < Half ? 0 : 1);
}

// Whether the pixel is of the quarter's colours: its colour, black, or anything between.
bool ofQuarter(QRgb pixel, int quarter)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    constexpr int Off = 12;
    switch (quarter) {
    case 0:
        return g < Off && b < Off;
    case 1:
        return r < Off && b < Off;
    case 2:
        return r < Off && g < Off;
    default:
        return qAbs(r - g) < Off && qAbs(g - b) < Off;
    }
}

// Whether the pixel is the quarter's colour averaged with black, as a smooth reduction makes it.
bool averagedOfQuarter(QRgb pixel, int quarter)
{
    const QRgb colour = QuarterColours[quarter];
    const auto near = [](int channel, int full) {
        return qAbs(channel - full / 2) <= 12;
    };
    return near(qRed(pixel), qRed(colour)) && near(qGreen(pixel), qGreen(colour))
        && near(qBlue(pixel), qBlue(colour));
}

// Whether the pixel is one of the quarter's own pixels, its colour or black, as sampling shows them.
bool sampledOfQuarter(QRgb pixel, int quarter)
{
    const QRgb colour = QuarterColours[quarter];
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12
            && qAbs(qBlue(a) - qBlue(b)) <= 12;
    };
    return near(pixel, colour) || near(pixel, qRgb(0, 0, 0));
}

using PixelCheck = std::function<bool(QRgb pixel, int quarter)>;

// Checks what the window shows of the view against the cell, at points spread over the part of the view's
// inside that the frame shows, its last line and column among them: each pixel must pass the check for
// the quarter of the picture it comes from. Points that come from near a border between two quarters are
// left out. What the window shows is what the view painted when it was last asked to.
QString mismatch(CellView *view, const PixelCheck &check)
{
    const QRect inside = view->contentsRect();
    const QRect region = (view->visibleRegion().boundingRect() & inside).translated(-inside.topLeft());
    if (region.isEmpty())
        return u"nothing of the view is shown"_s;
    const QRect onScreen(view->mapTo(view->window(), inside.topLeft() + region.topLeft()), region.size());
    const QImage shown = view->screen()
                             ->grabWindow(view->window()->winId(), onScreen.x(), onScreen.y(),
                                 onScreen.width(), onScreen.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != region.size())
        return u"the screen gave %1 x %2"_s.arg(shown.width()).arg(shown.height());
    const Cell &cell = view->cell();
    const double scaleX = double(cell.rect.width()) / inside.width();
    const double scaleY = double(cell.rect.height()) / inside.height();
    const double margin = 2 * qMax(scaleX, scaleY) + 2;
    QList<int> xs, ys;
    for (int x = 0; x < region.width(); x += qMax(1, region.width() / 29))
        xs.append(x);
    for (int y = 0; y < region.height(); y += qMax(1, region.height() / 31))
        ys.append(y);
    xs.append(region.width() - 1);
    ys.append(region.height() - 1);
    for (int y : std::as_const(ys)) {
        for (int x : std::as_const(xs)) {
            const QPoint at = region.topLeft() + QPoint(x, y);
            const QPointF from(
                cell.rect.x() + (at.x() + 0.5) * scaleX, cell.rect.y() + (at.y() + 0.5) * scaleY);
            if (qAbs(from.x() - Half) < margin || qAbs(from.y() - Half) < margin)
                continue;
            const QRgb pixel = shown.pixel(x, y);
            if (!check(pixel, quarterAt(from)))
                return u"at %1,%2 of %3 x %4: %5"_s.arg(at.x())
                    .arg(at.y())
                    .arg(inside.width())
                    .arg(inside.height())
                    .arg(QColor(pixel).name());
        }
    }
    return {};
}

// Looks at what the window shows of the view again and again, handling events in between, until it is the
// cell averaged (true); at every look before, it must pass `meanwhile`. Nothing paints the view meanwhile
// but the view itself.
bool passesUntilAveraged(CellView *view, const PixelCheck &meanwhile)
{
    const QDeadlineTimer deadline(ReductionBoundMs);
    for (int look = 0; !deadline.hasExpired(); ++look) {
        if (mismatch(view, averagedOfQuarter).isEmpty())
            return true;
        if (const QString wrong = mismatch(view, meanwhile); !wrong.isEmpty()) {
            qWarning("look %d: %s", look, qPrintable(wrong));
            return false;
        }
        QTest::qWait(2);
    }
    qWarning("the cell shown was never reduced");
    return false;
}

// Handles events until no reduction runs and none waits to start.
bool reductionsEnd()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const QDeadlineTimer deadline(ReductionBoundMs);
    while (!deadline.hasExpired()) {
        QTest::qWait(5);
        if (pool->activeThreadCount() == 0) {
            QCoreApplication::processEvents(); // hands over what was made and starts what waited
            if (pool->activeThreadCount() == 0)
                return true;
        }
    }
    return false;
}

} // namespace

class TestCellScaling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowAnswersWhileALargeCellIsScaled();
    void reducedCellIsTheCellAveraged_data();
    void reducedCellIsTheCellAveraged();
    void reductionForAnotherCellNeverShows();
    void withdrawnReductionNeverShows();

private:
    void press(QKeySequence sequence);
    void fit();

    QImage m_picture; // made once: a gigabyte
    std::unique_ptr<MainWindow> m_window;
    CellView *m_view = nullptr;
};

void TestCellScaling::initTestCase()
{
    m_picture = quarteredChecker();
}

void TestCellScaling::init()
{
    m_window = showWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_view = cellView(*m_window);
}

void TestCellScaling::cleanup()
{
    m_window.reset();
    QVERIFY(reductionsEnd());
}

void TestCellScaling::press(QKeySequence sequence)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void TestCellScaling::fit()
{
    QTest::mouseDClick(m_view, Qt::LeftButton);
    QVERIFY(m_view->fitsToFrame());
    QVERIFY(m_view->zoomFactor() < 1);
}

void TestCellScaling::windowAnswersWhileALargeCellIsScaled()
{
    TimerGap beat(TimerMs);
    beat.start();
    m_view->setCell({m_picture, m_picture.rect()});
    QTest::qWait(3 * TimerMs);

    fit();
    QTRY_VERIFY2_WITH_TIMEOUT(mismatch(m_view, averagedOfQuarter).isEmpty(),
        qPrintable(mismatch(m_view, averagedOfQuarter)), ReductionBoundMs);
    // Two steps in and one out, each before the last is made.
    press(QKeySequence(u"Ctrl++"_s));
    press(QKeySequence(u"Ctrl++"_s));
    press(QKeySequence(u"Ctrl+-"_s));
    QCOMPARE(m_view->zoomFactor(), 1.0 / 16);
    QVERIFY(reductionsEnd());
    // Enlarged, the cell is 32768 pixels across.
    press(QKeySequence(u"Ctrl+0"_s));
    press(QKeySequence(u"Ctrl++"_s));
    QCOMPARE(m_view->zoomFactor(), 2.0);
    QTest::qWait(3 * TimerMs);
    // Fitted again, and the window closes while the cell is reduced.
    fit();
    QTest::qWait(TimerMs);
    m_window.reset();
    // The reduction stops with the view: the application's end, which waits for Qt's pool, waits for no
    // more than a line of it.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(100));
    QTest::qWait(3 * TimerMs);
    beat.stop();

    qInfo("the window's longest silence was %lld ms, its longest work %lld ms", beat.largestMs(),
        beat.largestBusyMs());
    QVERIFY2(beat.largestBusyMs() <= MaxBusyMs,
        qPrintable(u"the window's thread was busy for %1 ms at once"_s.arg(beat.largestBusyMs())));
    QVERIFY(reductionsEnd());
}

void TestCellScaling::reducedCellIsTheCellAveraged_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::newRow("the top left quarter") << QRect(0, 0, Half, Half); // other colours right and below
    QTest::newRow("the bottom right quarter") << QRect(Half, Half, Half, Half); // left and above
    QTest::newRow("across the quarters' borders") << QRect(Half - Side / 8, Side / 8, Half, Half);
}

void TestCellScaling::reducedCellIsTheCellAveraged()
{
    QFETCH(QRect, rect);
    m_view->setCell({m_picture, rect});
    TimerGap beat(TimerMs);
    beat.start();
    fit();
    // Until it is reduced, the view shows the cell's pixels and none from around it.
    m_view->repaint();
    const QString before = mismatch(m_view, ofQuarter);
    QVERIFY2(before.isEmpty(), qPrintable(before));
    QTRY_VERIFY2_WITH_TIMEOUT(mismatch(m_view, averagedOfQuarter).isEmpty(),
        qPrintable(mismatch(m_view, averagedOfQuarter)), ReductionBoundMs);
    beat.stop();
    QVERIFY2(beat.largestBusyMs() <= MaxBusyMs,
        qPrintable(u"the window's thread was busy for %1 ms at once"_s.arg(beat.largestBusyMs())));
}

void TestCellScaling::reductionForAnotherCellNeverShows()
{
    // A cell in the top left quarter is fitted, and one in the bottom right quarter shown before the
    // first one's reduction ends.
    m_view->setCell({m_picture, QRect(0, 0, Side / 4, Side / 4)});
    TimerGap beat(TimerMs);
    beat.start();
    fit();
    m_view->repaint();
    QVERIFY(mismatch(m_view, ofQuarter).isEmpty());
    m_view->setCell({m_picture, QRect(Side - Side / 4, Side - Side / 4, Side / 4, Side / 4)});
    m_view->repaint();
    QVERIFY(passesUntilAveraged(m_view, ofQuarter));
    beat.stop();
    QVERIFY2(beat.largestBusyMs() <= MaxBusyMs,
        qPrintable(u"the window's thread was busy for %1 ms at once"_s.arg(beat.largestBusyMs())));
}

void TestCellScaling::withdrawnReductionNeverShows()
{
    // Fitted, then back to 1:1 before the reduction ends: what it made is not kept for later.
    m_view->setCell({m_picture, QRect(0, 0, Side / 4, Side / 4)});
    TimerGap beat(TimerMs);
    beat.start();
    fit();
    press(QKeySequence(u"Ctrl+0"_s));
    QVERIFY(reductionsEnd());
    // Reduced to 2/3 and at once to 1/2: until the half is made, the view samples the cell; neither the
    // fitted picture nor the one of 2/3 shows.
    press(QKeySequence(u"Ctrl+-"_s));
    press(QKeySequence(u"Ctrl+-"_s));
    QCOMPARE(m_view->zoomFactor(), 0.5);
    m_view->repaint(); // before any reduction could end
    const QString first = mismatch(m_view, sampledOfQuarter);
    QVERIFY2(first.isEmpty(), qPrintable(first));
    QVERIFY(passesUntilAveraged(m_view, sampledOfQuarter));
    beat.stop();
    QVERIFY2(beat.largestBusyMs() <= MaxBusyMs,
        qPrintable(u"the window's thread was busy for %1 ms at once"_s.arg(beat.largestBusyMs())));
}

QTEST_MAIN(TestCellScaling)
#include "tst_cellscaling.moc"
