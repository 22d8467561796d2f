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

// A file step onto a file read ahead, measured against Qt's reader decoding that file whole, alternately.
// The window is given `files`, steps with `before` (each settled), waits as a user looks at the file shown,
// and then steps with `key`: the row's time is that step's, to the window settled with the first cell of
// the file at `onto` painted.
bench::Row stepOntoReadAhead(
    const QString &figure, const QStringList &files, const QList<Qt::Key> &before, Qt::Key key, int onto)
{
    constexpr int Warmups = 2;
    constexpr int Runs = 7;
    const QString target = files.at(onto);
    const QSize size = QImageReader(target).size();
    const QSize cell(size.width() / 4, size.height() / 4); // the grid boxes start at 4 and 4

    MainWindow window;
    windowdriving::showAndWait(&window);
    std::vector<double> steps, decodes;
    QImage decoded;
    const auto settled = [&window] {
        if (!settle(window, 120000))
            bench::fail(u"the window did not settle within two minutes"_s);
    };
    for (int i = 0; i < Warmups + Runs; ++i) {
        double step = 0, decode = 0;
        const auto measureDecode = [&] {
            decoded = QImage();
            const qint64 start = bench::nowNs();
            QImageReader reader(target);
            if (!reader.read(&decoded))
                bench::fail(u"Qt's image reader could not read %1"_s.arg(target));
            decode = bench::msSince(start);
        };
        const auto measureStep = [&] {
            windowdriving::FileDrag(thumbnail(window), files).drop();
            settled();
            for (const Qt::Key earlier : before) {
                QTest::keyClick(&window, earlier, Qt::ControlModifier);
                settled();
            }
            idleFor(1500);
            const qint64 start = bench::nowNs();
            QTest::keyClick(&window, key, Qt::ControlModifier);
            settled();
            windowdriving::deliverPosted();
            step = bench::msSince(start);
            if (window.state().FileNum != onto || cellView(window)->cell().size() != cell)
                bench::fail(u"the step did not show the first cell of file %1"_s.arg(onto + 1));
        };
        bench::alternate(i, measureStep, measureDecode);
        if (i >= Warmups) {
            steps.push_back(step);
            decodes.push_back(decode);
        }
    }
    return bench::ratioRow(figure, steps, decodes, 0.3, bench::formatMs);
}

} // namespace

QList<bench::Row> fileStepOntoReadAhead(const inputs::Files &files)
{
    const QStringList two {files.photos.at(0), files.photos.at(1)};
    return {
        stepOntoReadAhead(u"7 Ctrl+Page Down onto a 24 MP JPEG read ahead → whole picture shown, vs decode"_s,
            two, {}, Qt::Key_PageDown, 1),
        // Onto the first file, read ahead backward once a step back onto the second has settled: beside
        // pictures this large only the neighbour in the user's way is read ahead.
        stepOntoReadAhead(
            u"7 Ctrl+Page Up onto the previous 24 MP JPEG read ahead → whole picture shown, vs decode"_s,
            files.photos, {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}, Qt::Key_PageUp, 0),
    };
}

int runSteppingMemoryChild(const QStringList &files)
{
    MainWindow window;
    windowdriving::showAndWait(&window);
    windowdriving::FileDrag(thumbnail(window), files).drop();
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
        if (!settle(window, 120000))
            bench::fail(u"the window did not settle within two minutes"_s);
        idleFor(1500); // the next file read ahead (beside these pictures, not the previous one)
    }
    if (window.state().FileNum != files.size() - 1)
        bench::fail(u"Ctrl+Page Down did not reach the last file"_s);
    bench::report("peak_kib", QString::number(bench::peakResidentKiB()));
    return 0;
}

} // namespace figures
