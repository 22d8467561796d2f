#include "figures.h"

#include "windowdriving.h"

#include "main_window/mainwindow.h"
#include "resources/uifont.h"

#include <QApplication>
#include <QLabel>
#include <QMap>

using namespace Qt::StringLiterals;

// The figures taken in child processes of the benchmark program itself, started again with a mode
// argument (see runChild): peak memory and start-up.
namespace figures {

using bench::ratioRow;

QList<bench::Row> peakMemory(const inputs::Files &files)
{
    constexpr int Runs = 5;
    std::vector<double> viewing, playing, stepping, bare;
    const auto peak = [](const QStringList &arguments) {
        return bench::runChild(QStringList {u"--child"_s} + arguments).value(u"peak_kib"_s).toDouble();
    };
    for (int i = 0; i < Runs; ++i) {
        viewing.push_back(peak({u"memory-window"_s, files.photo}));
        bare.push_back(peak({u"memory-bare"_s, files.photo}));
        playing.push_back(peak(QStringList {u"memory-playback"_s} + files.photos));
        stepping.push_back(peak(QStringList {u"memory-stepping"_s} + files.photos));
    }
    return {
        ratioRow(u"2 peak memory, 24 MP JPEG in the window, vs decode + show"_s, viewing, bare, 0.85,
            bench::formatMiB),
        ratioRow(u"2 peak memory, playing through three 24 MP JPEGs, vs decode + show"_s, playing, bare, 2.05,
            bench::formatMiB),
        ratioRow(u"2 peak memory, playing through three 24 MP JPEGs, vs viewing one in the window"_s, playing,
            viewing, 2.0, bench::formatMiB),
        ratioRow(u"2 peak memory, Ctrl+Page Down through three 24 MP JPEGs, vs viewing one in the window"_s,
            stepping, viewing, 2.0, bench::formatMiB),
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
    for (int i = 0; i < 2 + Runs; ++i) {
        const bool keep = i >= 2; // the first two left out: first use of the files' pages
        const bool windowFirst = i % 2;
        const double a = shownAfter(windowFirst ? u"start-window"_s : u"start-bare"_s);
        const double b = shownAfter(windowFirst ? u"start-bare"_s : u"start-window"_s);
        if (keep) {
            window.push_back(windowFirst ? a : b);
            bare.push_back(windowFirst ? b : a);
        }
    }
    return {ratioRow(u"5 start-up to window shown, vs bare Qt window with one label in the same font"_s,
        window, bare, 1.20, bench::formatMs)};
}

// The children of figure 5: the main window, or a bare window of `bareSize`, shown.
int runStartChild(const QString &mode, QSize bareSize)
{
    if (mode == u"start-window") {
        // As the program's own main() does.
        QApplication::setApplicationName(u"Sorvane"_s);
        MainWindow window;
        windowdriving::showAndWait(&window);
        bench::report("shown", QString::number(bench::nowNs()));
        return 0;
    }
    // A window that shows one line in the window's own font: it starts fontconfig as the window does.
    QWidget window;
    window.resize(bareSize);
    auto *label = new QLabel(u"●上の黒いｳｲﾝﾄﾞｳにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい｡"_s, &window);
    label->setFont(uifont::japanese(9));
    label->move(8, 8);
    windowdriving::showAndWait(&window);
    bench::report("shown", QString::number(bench::nowNs()));
    return 0;
}

} // namespace figures
