#include "figures.h"

#include "clippeddecode.h"

#include "windowdriving.h"
#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>

#include <array>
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
using windowtesting::settle;
using windowtesting::thumbnail;

namespace figures {

using bench::ratioRow;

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

// Notes the first paint of the cell view after the watch begins that shows a cell of the wanted size:
// the time is taken once that paint, and the flush that goes with it, are done.
class FirstCellPaint : public QObject
{
public:
    FirstCellPaint(CellView *view, QSize cell)
        : m_view(view)
        , m_cell(cell)
    {
        view->installEventFilter(this);
    }
    // Handles events until the cell has been painted; the time since `start`.
    double waitFrom(qint64 start)
    {
        while (!m_painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (msSince(start) > 60000)
                bench::fail(u"the first cell was not painted within a minute"_s);
        }
        return msSince(start);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_view->cell().size() == m_cell)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    CellView *m_view;
    QSize m_cell;
    bool m_painted = false;
};

void settleOrFail(const MainWindow &window)
{
    if (!settle(window, 120000))
        bench::fail(u"the window did not settle within two minutes"_s);
}

// `other` is a picture of another cell size, dropped before each measured drop; `baseline` is timed beside
// each drop (a decode of the whole file, or of its first cell).
bench::Row dropRow(const QString &figure, const QString &path, const QString &other, int runs, double limit,
    const std::function<void()> &baseline)
{
    auto window = shownWindow();
    const QSize cell = expectedCell(path, 4, 4); // the grid boxes start at 4 and 4
    std::vector<double> drops, decodes;
    for (int i = 0; i < Warmups + runs; ++i) {
        double decode = 0, drop = 0;
        const auto measureDecode = [&] {
            const qint64 start = nowNs();
            baseline();
            decode = msSince(start);
        };
        const auto measureDrop = [&] {
            // Another picture first, so that the drop measured shows a cell of a new size.
            FileDrag(thumbnail(*window), {other}).drop();
            settleOrFail(*window);
            FileDrag drag(thumbnail(*window), {path});
            FirstCellPaint painted(cellView(*window), cell);
            const qint64 start = nowNs();
            drag.drop();
            drop = painted.waitFrom(start);
            // The rest of the picture is read before the next measurement, untimed.
            settleOrFail(*window);
            checkCell(*window, cell, path);
        };
        bench::alternate(i, measureDrop, measureDecode);
        if (i >= Warmups) {
            drops.push_back(drop);
            decodes.push_back(decode);
        }
    }
    return ratioRow(figure, drops, decodes, limit, bench::formatMs);
}

// A main window large enough to show a whole 1500 x 1000 cell, with `path` dropped on it.
std::unique_ptr<MainWindow> largeWindowShowing(const QString &path)
{
    auto window = shownWindow();
    window->resize(1600, 1300);
    FileDrag(thumbnail(*window), {path}).drop();
    settleOrFail(*window);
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
[[gnu::noinline]] void profiledDrop(FileDrag &drag, const MainWindow &window)
{
    drag.drop();
    settleOrFail(window);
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
    // The decoded picture is kept until the next decode replaces it, as the window keeps its picture until
    // the next drop: both free one picture within each measurement.
    QImage decoded;
    const auto wholeDecode = [&decoded](const QString &path) {
        return [&decoded, path] {
            decoded = bareDecode(path);
        };
    };
    const auto cellDecode = [&decoded](const QString &path) {
        const QRect cell(QPoint(), expectedCell(path, 4, 4));
        return [&decoded, path, cell] {
            decoded = clippedDecode(path, cell);
            if (decoded.height() != cell.height())
                bench::fail(u"libjpeg-turbo could not decode the first cell of %1"_s.arg(path));
        };
    };
    return {
        dropRow(u"1 drop → first cell painted, 24 MP JPEG 4×4, vs decode"_s, files.photo, files.burst, 21,
            0.5, wholeDecode(files.photo)),
        dropRow(u"1 drop → first cell painted, 24 MP JPEG 4×4, vs clipped decode of the cell"_s, files.photo,
            files.burst, 21, 1.15, cellDecode(files.photo)),
        dropRow(u"1 drop → first cell painted, 96 MP JPEG 4×4, vs clipped decode of the cell"_s,
            files.hundred, files.burst, 11, 1.15, cellDecode(files.hundred)),
        dropRow(u"1 drop → first cell painted, 16384×1024 PNG strip, vs decode"_s, files.strip, files.burst,
            21, 1.10, wholeDecode(files.strip)),
        dropRow(u"1 drop → first cell painted, 640×480 JPEG burst, vs decode"_s, files.burst, files.cell, 41,
            1.10, wholeDecode(files.burst)),
    };
}

QList<bench::Row> cellStep(const inputs::Files &files)
{
    constexpr int Steps = 500; // of each kind
    constexpr int WarmupSteps = 20;

    auto grid = largeWindowShowing(files.photo);
    checkCell(*grid, {1500, 1000}, u"4 × 4 of the 24 MP picture"_s);
    checkWholeCellVisible(*grid, u"4 × 4 of the 24 MP picture"_s);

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
    // The two of the table, and the cell view repainted without a step (same cell, same counters), which
    // tells apart what a step costs beyond a repaint.
    std::array<Kind, 3> kinds {
        kind(cellView(*grid), [&] { control<QPushButton>(*grid, "BtnNEXT")->click(); }),
        kind(&floor, [&] { floor.update(); }),
        kind(cellView(*grid), [&] { cellView(*grid)->update(); }),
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
    const double step = bench::median(kinds[0].times), repaint = bench::median(kinds[2].times);
    bench::note(u"cell steps: the cell view repainted without a step takes %1 on 4×4 of 24 MP; a step beyond "
                u"that repaint takes %2"_s.arg(bench::formatMs(repaint), bench::formatMs(step - repaint)));
    return {ratioRow(u"3 cell step, 4×4 of 24 MP, vs bare paint of 1500×1000"_s, kinds[0].times,
        kinds[1].times, 1.0, bench::formatMs)};
}

int runChild(const QStringList &arguments)
{
    const QString mode = arguments.value(0);
    const QString path = arguments.value(1);
    // The size of the main window as it first opens at 96 dpi, for the bare window.
    const QSize bareSize(435, 484);

    if (mode == u"start-window" || mode == u"start-bare")
        return runStartChild(mode, bareSize);
    if (mode == u"memory-window") {
        MainWindow window;
        windowdriving::showAndWait(&window);
        const PaintCounter painted(cellView(window));
        FileDrag(thumbnail(window), {path}).drop();
        settleOrFail(window);
        deliverPosted();
        if (painted.count() == 0)
            bench::fail(u"the cell view was not painted"_s);
        checkCell(window, expectedCell(path, 4, 4), path);
        bench::report("peak_kib", QString::number(bench::peakResidentKiB()));
        return 0;
    }
    if (mode == u"memory-playback") { // memory-playback FILE...: played through at 0.1 s to the end
        MainWindow window;
        windowdriving::showAndWait(&window);
        FileDrag(thumbnail(window), arguments.mid(1)).drop();
        settleOrFail(window);
        control<QLineEdit>(window, "textInterval")->setText(u"0.1"_s);
        control<QPushButton>(window, "koma")->click();
        const qint64 start = nowNs();
        while (window.state().Playing || !window.isIdle()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (msSince(start) > 60000)
                bench::fail(u"playback did not end within a minute"_s);
        }
        checkCell(window, expectedCell(path, 4, 4), path);
        bench::report("peak_kib", QString::number(bench::peakResidentKiB()));
        return 0;
    }
    if (mode == u"memory-stepping") // memory-stepping FILE...: Ctrl+Page Down to the last, reading ahead
        return runSteppingMemoryChild(arguments.mid(1));
    if (mode == u"one-processor") // one-processor FILE CELLS: the whole picture shown, cut CELLS x CELLS
        return runOneProcessorChild(path, arguments.value(2).toInt());
    if (mode == u"memory-bare") {
        // Decodes the picture and shows it in a window of the main window's size.
        windowdriving::PictureWidget window(bareDecode(path));
        window.resize(bareSize);
        windowdriving::showAndWait(&window);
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
        settleOrFail(*window);
        FileDrag drag(thumbnail(*window), {path});
        profiledDrop(drag, *window);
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
        settleOrFail(*window);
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
