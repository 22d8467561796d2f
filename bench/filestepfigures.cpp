/*
 * Times one Ctrl+Page Down between two dropped pictures against a plain decode of the second, and
 * returns both sample lists as one ratio row. One window serves all rounds, and each round drops
 * the two files again so that the step starts from the first. The clock starts after that drop has
 * settled and the idle time is over, so neither counts.
 */
#include "figures.h"

#include "windowdriving.h"
#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace figures {

namespace {

// Handles events for `ms`: time for the file list to read the next file ahead, as a user looks at the
// file shown before stepping on.
void idleFor(int ms)
{
    // Polls until the time is up even when no events are pending; the 10 ms limit on a call keeps
    // a long queue from overrunning the end by much.
    const qint64 start = bench::nowNs();
    while (bench::msSince(start) < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

QList<bench::Row> fileStepOntoReadAhead(const inputs::Files &files)
{
    constexpr int Warmups = 2;
    constexpr int Runs = 7;
    const QString first = files.photos.at(0);
    const QString next = files.photos.at(1);
    const QSize size = QImageReader(next).size();
    // A 6000 x 4000 picture gives 1500 x 1000, the size the check after the step expects of the
    // cell shown.
    const QSize cell(size.width() / 4, size.height() / 4); // the grid boxes start at 4 and 4

    MainWindow window;
    windowdriving::showAndWait(&window);
    std::vector<double> steps, decodes;
    QImage decoded;
    for (int i = 0; i < Warmups + Runs; ++i) {
        double step = 0, decode = 0;
        const auto measureDecode = [&] {
            // Cleared before the clock starts, because QImageReader may decode into an image that
            // already has the right size and format and so skip the allocation.
            decoded = QImage();
            const qint64 start = bench::nowNs();
            QImageReader reader(next);
            if (!reader.read(&decoded))
                bench::fail(u"Qt's image reader could not read %1"_s.arg(next));
            decode = bench::msSince(start);
        };
        const auto measureStep = [&] {
            windowdriving::FileDrag(thumbnail(window), {first, next}).drop();
            if (!settle(window, 120000))
                bench::fail(u"the window did not settle within two minutes"_s);
            idleFor(1500);
            const qint64 start = bench::nowNs();
            QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
            if (!settle(window, 120000))
                bench::fail(u"the window did not settle within two minutes"_s);
            // Still inside the timed span, so that a repaint left in the queue counts as part of
            // the step.
            windowdriving::deliverPosted();
            step = bench::msSince(start);
            if (window.state().FileNum != 1 || cellView(window)->cell().size() != cell)
                bench::fail(u"Ctrl+Page Down did not show the first cell of the next file"_s);
        };
        // Even rounds step first and odd ones decode first. The kept rounds are 2 to 8, so the
        // step leads in four and the decode in three.
        if (i % 2) {
            measureDecode();
            measureStep();
        } else {
            measureStep();
            measureDecode();
        }
        if (i >= Warmups) {
            steps.push_back(step);
            decodes.push_back(decode);
        }
    }
    return {
        bench::ratioRow(u"7 Ctrl+Page Down onto a 24 MP JPEG read ahead → whole picture shown, vs decode"_s,
            steps, decodes, 0.3, bench::formatMs)};
}

} // namespace figures
