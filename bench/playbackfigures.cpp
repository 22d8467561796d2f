/*
 * Plays the dropped files in a real MainWindow and measures how steadily the ticks come and how
 * soon each is followed by a paint. Two event filters only collect times while an event loop runs,
 * and the arithmetic waits until playback has stopped. The files must have settled before play is
 * clicked, and the filters must be in place by then. A broken run ends in bench::fail, while a
 * slow one still gives its rows, marked as outside their limits.
 */
#include "figures.h"

#include "windowdriving.h"
#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using bench::nowNs;
using windowdriving::FileDrag;
using windowtesting::cellView;
using windowtesting::control;
using windowtesting::thumbnail;
using windowtesting::timer;

namespace figures {

// Figure 4: playback's timer and the paint of each tick's cell.
QList<bench::Row> playbackPacing(const inputs::Files &files)
{
    constexpr double IntervalMs = 100;
    constexpr double LateLimitMs = 16;

    auto window = std::make_unique<MainWindow>();
    windowdriving::showAndWait(window.get());
    // Three files of 16 cells: 47 ticks show a cell (two of them the first cell of the next file, read
    // ahead meanwhile), and the 48th stops on the first cell of the last file.
    FileDrag(thumbnail(*window), files.photos).drop();
    if (!windowtesting::settle(*window, 120000))
        bench::fail(u"the window did not settle within two minutes"_s);
    control<QLineEdit>(*window, "textInterval")->setText(u"0.1"_s);
    const int ticks = 16 * int(files.photos.size());

    // The arrival of each tick, taken before the window's handler runs, and each paint of the cell view.
    std::vector<qint64> arrivals, paints;
    QEventLoop loop;
    class Watch : public QObject
    {
    public:
        Watch(std::vector<qint64> &times, QEvent::Type type)
            : m_times(times)
            , m_type(type)
        { }

    protected:
        // The base call returns false, so the event still reaches the watched object after its
        // time is noted.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == m_type)
                m_times.push_back(nowNs());
            return QObject::eventFilter(watched, event);
        }

    private:
        std::vector<qint64> &m_times;
        QEvent::Type m_type;
    };
    Watch tickWatch(arrivals, QEvent::Timer), paintWatch(paints, QEvent::Paint);
    timer(*window)->installEventFilter(&tickWatch);
    cellView(*window)->installEventFilter(&paintWatch);
    QTimer stopped;
    QObject::connect(&stopped, &QTimer::timeout, &loop, [&] {
        // Playing was checked to be true before this polling began, so false here means that
        // playback has ended.
        if (!window->state().Playing && window->isIdle())
            loop.quit();
    });
    // Gives up after three times the nominal length, 48 * 100 * 3 = 14400 ms for 48 ticks; a
    // playback still running then fails the check after the loop.
    QTimer::singleShot(int(ticks * IntervalMs * 3), &loop, &QEventLoop::quit);

    const qint64 start = nowNs();
    control<QPushButton>(*window, "koma")->click();
    if (timer(*window)->interval() != int(IntervalMs) || !window->state().Playing)
        bench::fail(u"playback did not start at 0.1 s"_s);
    stopped.start(5);
    loop.exec();
    if (window->state().Playing || arrivals.size() != std::size_t(ticks))
        bench::fail(u"playback gave %1 ticks, not %2"_s.arg(arrivals.size()).arg(ticks));

    // Each tick is shown by the first paint of the cell view after it arrives.
    double latest = -IntervalMs, latestAtAFile = -IntervalMs;
    std::vector<double> handling;
    std::size_t paint = 0;
    for (int k = 0; k < ticks; ++k) {
        // The index never goes back, as both lists are in order of time. It stays on a match, so
        // two ticks that arrive before the same paint share it.
        while (paint < paints.size() && paints[paint] < arrivals[std::size_t(k)])
            ++paint;
        if (paint == paints.size())
            bench::fail(u"tick %1 was not painted"_s.arg(k + 1));
        // Due times count from just before the click: the third tick is due at 300 ms, so a paint
        // at 304 ms is 4 ms late, and one before its time gives a negative value.
        const double late = double(paints[paint] - start) / 1e6 - (k + 1) * IntervalMs;
        handling.push_back(double(paints[paint] - arrivals[std::size_t(k)]) / 1e6);
        latest = std::max(latest, late);
        if ((k + 1) % 16 == 0)
            latestAtAFile = std::max(latestAtAFile, late);
    }
    // 48 arrivals enclose 47 periods: 4700 ms from first to last gives 100 ms. Jitter between
    // those two cancels out.
    const double meanPeriod = double(arrivals.back() - arrivals.front()) / 1e6 / (ticks - 1);
    const double ratio = meanPeriod / IntervalMs;
    bench::note(
        u"playback: from a tick's arrival to its cell painted %1 at the median and %2 at most; the "
        u"ticks that go on into the next file (read ahead) were painted at most %3 after their time"_s.arg(
            bench::formatMs(bench::median(handling)),
            bench::formatMs(*std::max_element(handling.begin(), handling.end())),
            bench::formatMs(latestAtAFile)));
    return {
        {u"4 playback at 0.1 s through three 24 MP JPEGs, mean tick period vs interval"_s,
            u"%1 ms"_s.arg(meanPeriod, 0, 'f', 3), u"%1 ms"_s.arg(IntervalMs, 0, 'f', 3),
            bench::formatRatio(ratio), u"1 ± 0.01"_s, std::abs(ratio - 1) <= 0.01, ticks},
        {u"4 playback at 0.1 s through three 24 MP JPEGs, latest cell painted vs its time"_s,
            bench::formatMs(latest), u"0 ms"_s, u"—"_s, u"≤ 16 ms late"_s, latest <= LateLimitMs, ticks},
    };
}

} // namespace figures
