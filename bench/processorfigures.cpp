/*
 * Compares how long a whole picture takes to appear when cut 4 x 4 and when cut 1 x 1, with a
 * single processor for all threads. The parent starts a fresh child process for each sample and
 * reads its time from the value whole_ms. The child pins itself, opens the window, sets the grid,
 * drops the file and reports once the window has settled.
 */
#include "figures.h"

#include "windowdriving.h"
#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/thumbnailview.h"

#include <QCoreApplication>
#include <QLineEdit>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace figures {

namespace {

// Pins this process's window thread, and every thread it starts from now on, to the first processor it
// may use, as `taskset -c` would.
void pinToOneProcessor()
{
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        bench::fail(u"the processors of the process cannot be read"_s);
    // Takes the lowest processor in the allowed set instead of assuming number 0: a process
    // limited to 2 and 3 is pinned to 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0)
                bench::fail(u"the process cannot be pinned to one processor"_s);
            return;
        }
    }
#endif
    bench::fail(u"pinning to one processor needs Linux"_s);
}

} // namespace

QList<bench::Row> wholePictureOnOneProcessor(const inputs::Files &files)
{
    constexpr int Runs = 11;
    std::vector<double> cut, whole;
    const auto shownAfter = [&files](const QString &grid) {
        const QMap<QString, QString> values =
            bench::runChild({u"--child"_s, u"one-processor"_s, files.photo, grid});
        return values.value(u"whole_ms"_s).toDouble();
    };
    for (int i = 0; i < 1 + Runs; ++i) {
        // Odd rounds run the 4 x 4 cut first. Round 0 is thrown away, so of the 11 kept rounds six
        // start with the cut and five with the whole.
        const bool cutFirst = i % 2;
        const double a = shownAfter(cutFirst ? u"4"_s : u"1"_s);
        const double b = shownAfter(cutFirst ? u"1"_s : u"4"_s);
        if (i == 0)
            continue; // the first use of the file's pages
        // The first sample belongs to whichever grid ran first, so the two are sorted back into
        // their lists here.
        cut.push_back(cutFirst ? a : b);
        whole.push_back(cutFirst ? b : a);
    }
    return {bench::ratioRow(
        u"6 drop → whole picture shown on one processor, 24 MP JPEG 4×4, vs the same cut 1×1"_s, cut, whole,
        1.05, bench::formatMs)};
}

int runOneProcessorChild(const QString &path, int cells)
{
    // Must come before the window is made: threads inherit the mask of the thread that starts
    // them, and ones already running would keep theirs.
    pinToOneProcessor();
    MainWindow window;
    windowdriving::showAndWait(&window);
    control<QLineEdit>(window, "TextTate")->setText(QString::number(cells));
    control<QLineEdit>(window, "TextYoko")->setText(QString::number(cells));
    // Built before the clock starts, so the drag's enter event is not part of the time.
    windowdriving::FileDrag drag(thumbnail(window), {path});
    const qint64 start = bench::nowNs();
    drag.drop();
    if (!settle(window, 120000))
        bench::fail(u"the window did not settle within two minutes"_s);
    bench::report("whole_ms", QString::number(bench::msSince(start)));
    return 0;
}

} // namespace figures
