#include "figures.h"

#include "windowdriving.h"
#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using bench::msSince;
using bench::nowNs;
using windowdriving::deliverPosted;
using windowdriving::FileDrag;
using windowdriving::PaintCounter;
using windowtesting::cellView;
using windowtesting::control;
using windowtesting::thumbnail;
using windowtesting::timer;

namespace figures {

namespace {

// Runs left out at the start of each series: first use of the code and of the file's pages.
constexpr int Warmups = 2;

std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    windowdriving::showAndWait(window.get());
    return window;
}

// The picture as Qt's image reader gives it, and nothing else.
QImage bareDecode(const QString &path)
{
    QImageReader reader(path);
    QImage picture;
    if (!reader.read(&picture))
        bench::fail(u"Qt's image reader could not read %1: %2"_s.arg(path, reader.errorString()));
    return picture;
}

QSize expectedCell(const QString &path, int columns, int rows)
{
    const QSize size = QImageReader(path).size();
    return {size.width() / columns, size.height() / rows};
}

void checkCell(const MainWindow &window, QSize expected, const QString &what)
{
    const QSize shown = cellView(window)->cell().size();
    if (shown != expected) {
        bench::fail(u"%1: the window shows a %2 x %3 cell, not %4 x %5"_s.arg(what)
                        .arg(shown.width())
                        .arg(shown.height())
                        .arg(expected.width())
                        .arg(expected.height()));
    }
}

// The row of a figure measured in pairs: measured[i] and baseline[i] were taken one right after the other.
// The ratio is the median of the pairs' ratios, so that a slow spell of the machine, which falls on both
// of a pair, cancels out; the two medians are shown beside it.
bench::Row ratioRow(const QString &figure, const std::vector<double> &measured,
    const std::vector<double> &baseline, double limit, QString (*format)(double))
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < measured.size() && i < baseline.size(); ++i)
        ratios.push_back(measured[i] / baseline[i]);
    const double ratio = bench::median(ratios);
    return {figure, format(bench::median(measured)), format(bench::median(baseline)),
        bench::formatRatio(ratio), u"≤ %1"_s.arg(limit, 0, 'f', 2), ratio <= limit, int(measured.size())};
}

bench::Row dropRow(const QString &figure, const QString &path, int runs)
{
    auto window = shownWindow();
    const PaintCounter painted(cellView(*window));
    const QSize cell = expectedCell(path, 4, 4); // the grid boxes start at 4 and 4
    std::vector<double> drops, decodes;
    // The decoded picture is kept until the next decode replaces it, as the window keeps its picture until
    // the next drop: both free one picture within each measurement.
    QImage decoded;
    for (int i = 0; i < Warmups + runs; ++i) {
        double decode = 0, drop = 0;
        const auto measureDecode = [&] {
            const qint64 start = nowNs();
            decoded = bareDecode(path);
            decode = msSince(start);
        };
        const auto measureDrop = [&] {
            FileDrag drag(thumbnail(*window), {path});
            const int before = painted.count();
            const qint64 start = nowNs();
            drag.drop();
            deliverPosted();
            drop = msSince(start);
            if (painted.count() == before)
                bench::fail(u"the cell view was not painted after the drop of %1"_s.arg(path));
            checkCell(*window, cell, path);
        };
        if (i % 2) {
            measureDecode();
            measureDrop();
        } else {
            measureDrop();
            measureDecode();
        }
        if (i >= Warmups) {
            drops.push_back(drop);
            decodes.push_back(decode);
        }
    }
    return ratioRow(figure, drops, decodes, 1.10, bench::formatMs);
}

// A main window large enough to show a whole 1500 x 1000 cell, with `path` dropped on it.
std::unique_ptr<MainWindow> largeWindowShowing(const QString &path)
{
    auto window = shownWindow();
    window->resize(1600, 1300);
    FileDrag(thumbnail(*window), {path}).drop();
    deliverPosted();
    return window;
}

void checkWholeCellVisible(const MainWindow &window, const QString &what)
{
    const CellView *view = cellView(window);
    if (view->visibleRegion() != QRegion(view->rect()))
        bench::fail(u"%1: the cell view is not wholly visible in the window"_s.arg(what));
}

// The pieces the profiling modes run, by names that valgrind's --toggle-collect can pick out.
[[gnu::noinline]] void profiledDrop(FileDrag &drag)
{
    drag.drop();
    deliverPosted();
}

[[gnu::noinline]] void profiledDecode(const QString &path)
{
    const QImage picture = bareDecode(path);
}

[[gnu::noinline]] void profiledSteps(MainWindow &window, int count)
{
    for (int i = 0; i < count; ++i) {
        control<QPushButton>(window, "BtnNEXT")->click();
        deliverPosted();
    }
}

[[gnu::noinline]] void profiledPaints(QWidget &widget, int count)
{
    for (int i = 0; i < count; ++i) {
        widget.update();
        deliverPosted();
    }
}

} // namespace

QList<bench::Row> dropToFirstCell(const inputs::Files &files)
{
    return {
        dropRow(u"1 drop → first cell, 24 MP JPEG, vs decode"_s, files.photo, 21),
        dropRow(u"1 drop → first cell, 16384×1024 PNG strip, vs decode"_s, files.strip, 21),
        dropRow(u"1 drop → first cell, 640×480 JPEG burst, vs decode"_s, files.burst, 41),
    };
}

QList<bench::Row> peakMemory(const inputs::Files &files)
{
    constexpr int Runs = 5;
    std::vector<double> window, bare;
    for (int i = 0; i < Runs; ++i) {
        window.push_back(
            bench::runChild({u"--child"_s, u"memory-window"_s, files.photo}).value(u"peak_kib"_s).toDouble());
        bare.push_back(
            bench::runChild({u"--child"_s, u"memory-bare"_s, files.photo}).value(u"peak_kib"_s).toDouble());
    }
    return {ratioRow(u"2 peak memory, 24 MP JPEG in the window, vs decode + window"_s, window, bare, 1.10,
        bench::formatMiB)};
}

QList<bench::Row> cellStep(const inputs::Files &files)
{
    constexpr int Steps = 500; // of each kind
    constexpr int WarmupSteps = 20;

    auto grid = largeWindowShowing(files.photo);
    checkCell(*grid, {1500, 1000}, u"4 × 4 of the 24 MP picture"_s);
    checkWholeCellVisible(*grid, u"4 × 4 of the 24 MP picture"_s);

    auto single = largeWindowShowing(files.cell);
    control<QLineEdit>(*single, "TextTate")->setText(u"1"_s);
    control<QLineEdit>(*single, "TextYoko")->setText(u"1"_s);
    deliverPosted();
    checkCell(*single, {1500, 1000}, u"1 × 1 of the 1500 × 1000 picture"_s);
    checkWholeCellVisible(*single, u"1 × 1 of the 1500 × 1000 picture"_s);

    windowdriving::PictureWidget floor(bareDecode(files.cell));
    windowdriving::showAndWait(&floor);

    struct Kind
    {
        std::unique_ptr<PaintCounter> painted;
        std::function<void()> action;
        std::vector<double> times;
    };
    const auto kind = [](QWidget *watched, std::function<void()> action) {
        return Kind {std::make_unique<PaintCounter>(watched), std::move(action), {}};
    };
    // The three of the table, and two that tell apart what a step costs beyond a repaint: the cell view
    // repainted without a step (same cell, same counters), in either window.
    std::array<Kind, 5> kinds {
        kind(cellView(*grid), [&] { control<QPushButton>(*grid, "BtnNEXT")->click(); }),
        kind(cellView(*single), [&] { control<QPushButton>(*single, "BtnNEXT")->click(); }),
        kind(&floor, [&] { floor.update(); }),
        kind(cellView(*grid), [&] { cellView(*grid)->update(); }),
        kind(cellView(*single), [&] { cellView(*single)->update(); }),
    };
    // One of each in turn, the order rotating, so that each kind follows each other equally often.
    for (int i = 0; i < WarmupSteps + Steps; ++i) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            Kind &kind = kinds[(k + std::size_t(i)) % kinds.size()];
            const int before = kind.painted->count();
            const qint64 start = nowNs();
            kind.action();
            deliverPosted();
            const double ms = msSince(start);
            if (kind.painted->count() == before)
                bench::fail(u"a cell step was not painted"_s);
            if (i >= WarmupSteps)
                kind.times.push_back(ms);
        }
    }
    const double gridStep = bench::median(kinds[0].times), singleStep = bench::median(kinds[1].times);
    const double gridRepaint = bench::median(kinds[3].times), singleRepaint = bench::median(kinds[4].times);
    bench::note(u"cell steps: the cell view repainted without a step takes %1 on 4×4 of 24 MP and %2 on "
                u"1500×1000 (ratio %3); a step beyond that repaint takes %4 on 4×4 of 24 MP and %5 on "
                u"1500×1000 cut 1×1"_s.arg(bench::formatMs(gridRepaint), bench::formatMs(singleRepaint),
                    bench::formatRatio(gridRepaint / singleRepaint), bench::formatMs(gridStep - gridRepaint),
                    bench::formatMs(singleStep - singleRepaint)));
    return {
        ratioRow(u"3 cell step, 4×4 of 24 MP, vs 1500×1000 cut 1×1"_s, kinds[0].times, kinds[1].times, 1.10,
            bench::formatMs),
        ratioRow(u"3 cell step, 4×4 of 24 MP, vs bare paint of 1500×1000"_s, kinds[0].times, kinds[2].times,
            2.0, bench::formatMs),
    };
}

QList<bench::Row> playbackPacing(const inputs::Files &files)
{
    constexpr int Ticks = 200;
    constexpr double IntervalMs = 100;
    constexpr double LateLimitMs = 16;

    auto window = shownWindow();
    // 13 files of 16 cells: playback goes on into the next file after every 16 ticks and never reaches the
    // last cell of the last file within the 200 ticks.
    FileDrag(thumbnail(*window), files.burstCopies).drop();
    deliverPosted();
    control<QLineEdit>(*window, "textInterval")->setText(u"0.1"_s);

    // The arrival of each tick, taken before the window's handler runs, and the end of that handler.
    std::vector<qint64> arrivals;
    std::vector<double> handling;
    QEventLoop loop;
    class TickWatch : public QObject
    {
    public:
        TickWatch(std::vector<qint64> &arrivals, QEventLoop &loop)
            : m_arrivals(arrivals)
            , m_loop(loop)
        { }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Timer && m_arrivals.size() < std::size_t(Ticks)) {
                m_arrivals.push_back(nowNs());
                if (m_arrivals.size() == std::size_t(Ticks))
                    QTimer::singleShot(0, &m_loop, &QEventLoop::quit); // after this tick's paint
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::vector<qint64> &m_arrivals;
        QEventLoop &m_loop;
    } watch(arrivals, loop);
    timer(*window)->installEventFilter(&watch);
    QObject::connect(timer(*window), &QTimer::timeout, &loop, [&] {
        if (handling.size() < arrivals.size())
            handling.push_back(double(nowNs() - arrivals.back()) / 1e6);
    });
    QTimer::singleShot(int(Ticks * IntervalMs * 2), &loop, &QEventLoop::quit);

    const qint64 start = nowNs();
    control<QPushButton>(*window, "koma")->click();
    if (timer(*window)->interval() != int(IntervalMs) || !timer(*window)->isActive())
        bench::fail(u"playback did not start at 0.1 s"_s);
    loop.exec();
    control<QPushButton>(*window, "koma")->click();
    if (arrivals.size() != std::size_t(Ticks))
        bench::fail(u"playback gave %1 ticks, not %2"_s.arg(arrivals.size()).arg(Ticks));

    double latest = -IntervalMs, earliest = IntervalMs;
    for (int k = 0; k < Ticks; ++k) {
        const double late = double(arrivals[k] - start) / 1e6 - (k + 1) * IntervalMs;
        latest = std::max(latest, late);
        earliest = std::min(earliest, late);
    }
    const double meanPeriod = double(arrivals.back() - arrivals.front()) / 1e6 / (Ticks - 1);
    const double ratio = meanPeriod / IntervalMs;
    bench::note(
        u"playback: the window handled a tick in %1 at the median and %2 at most; the earliest tick "
        u"came %3 after its time"_s.arg(bench::formatMs(bench::median(handling)),
            bench::formatMs(*std::max_element(handling.begin(), handling.end())), bench::formatMs(earliest)));
    return {
        {u"4 playback at 0.1 s, mean tick period vs interval"_s, u"%1 ms"_s.arg(meanPeriod, 0, 'f', 3),
            u"%1 ms"_s.arg(IntervalMs, 0, 'f', 3), bench::formatRatio(ratio), u"1 ± 0.01"_s,
            std::abs(ratio - 1) <= 0.01, Ticks},
        {u"4 playback at 0.1 s, latest tick vs its time"_s, bench::formatMs(latest), u"0 ms"_s, u"—"_s,
            u"≤ 16 ms late"_s, latest <= LateLimitMs, Ticks},
    };
}

QList<bench::Row> startUp()
{
    constexpr int Runs = 21;
    std::vector<double> window, bare;
    const auto shownAfter = [](const QString &mode) {
        const QMap<QString, QString> values = bench::runChild({u"--child"_s, mode});
        return double(values.value(u"shown"_s).toLongLong() - values.value(u"started"_s).toLongLong()) / 1e6;
    };
    for (int i = 0; i < Warmups + Runs; ++i) {
        const bool keep = i >= Warmups;
        const bool windowFirst = i % 2;
        const double a = shownAfter(windowFirst ? u"start-window"_s : u"start-bare"_s);
        const double b = shownAfter(windowFirst ? u"start-bare"_s : u"start-window"_s);
        if (keep) {
            window.push_back(windowFirst ? a : b);
            bare.push_back(windowFirst ? b : a);
        }
    }
    return {
        ratioRow(u"5 start-up to window shown, vs bare Qt window"_s, window, bare, 1.20, bench::formatMs)};
}

int runChild(const QStringList &arguments)
{
    const QString mode = arguments.value(0);
    const QString path = arguments.value(1);
    // The size of the main window as it first opens at 96 dpi, for the bare window.
    const QSize bareSize(435, 484);

    if (mode == u"start-window") {
        // As the program's own main() does.
        QApplication::setApplicationName(u"Sorvane"_s);
        MainWindow window;
        windowdriving::showAndWait(&window);
        bench::report("shown", QString::number(nowNs()));
        return 0;
    }
    if (mode == u"start-bare") {
        QWidget window;
        window.resize(bareSize);
        windowdriving::showAndWait(&window);
        bench::report("shown", QString::number(nowNs()));
        return 0;
    }
    if (mode == u"memory-window") {
        MainWindow window;
        windowdriving::showAndWait(&window);
        const PaintCounter painted(cellView(window));
        FileDrag(thumbnail(window), {path}).drop();
        deliverPosted();
        if (painted.count() == 0)
            bench::fail(u"the cell view was not painted"_s);
        checkCell(window, expectedCell(path, 4, 4), path);
        bench::report("peak_kib", QString::number(bench::peakResidentKiB()));
        return 0;
    }
    if (mode == u"memory-bare") {
        const QImage picture = bareDecode(path);
        QWidget window;
        window.resize(bareSize);
        windowdriving::showAndWait(&window);
        bench::report("picture", u"%1x%2"_s.arg(picture.width()).arg(picture.height()));
        bench::report("peak_kib", QString::number(bench::peakResidentKiB()));
        return 0;
    }
    // Modes for profiling one piece by itself, e.g. under valgrind --tool=callgrind.
    if (mode == u"inputs") { // inputs FOLDER
        const inputs::Files files = inputs::make(path);
        for (const QString &file : {files.photo, files.cell, files.strip, files.burst})
            bench::report("file", u"%1 %2"_s.arg(file).arg(QFileInfo(file).size()));
        return 0;
    }
    if (mode == u"drop") { // drop FILE: a first drop, then a second one of the same file, as measured
        auto window = shownWindow();
        FileDrag(thumbnail(*window), {path}).drop();
        deliverPosted();
        FileDrag drag(thumbnail(*window), {path});
        profiledDrop(drag);
        checkCell(*window, expectedCell(path, 4, 4), path);
        return 0;
    }
    if (mode == u"decode") { // decode FILE: the bare decode, as measured
        profiledDecode(path);
        return 0;
    }
    if (mode == u"steps") { // steps FILE COLUMNS ROWS COUNT: steps in a window that shows whole cells
        auto window = largeWindowShowing(path);
        control<QLineEdit>(*window, "TextTate")->setText(arguments.value(2));
        control<QLineEdit>(*window, "TextYoko")->setText(arguments.value(3));
        deliverPosted();
        checkWholeCellVisible(*window, path);
        profiledSteps(*window, arguments.value(4).toInt());
        return 0;
    }
    if (mode == u"paints") { // paints FILE COUNT: the bare paint of a picture
        windowdriving::PictureWidget floor(bareDecode(path));
        windowdriving::showAndWait(&floor);
        profiledPaints(floor, arguments.value(2).toInt());
        return 0;
    }
    bench::fail(u"unknown child mode '%1'"_s.arg(mode));
}

} // namespace figures
