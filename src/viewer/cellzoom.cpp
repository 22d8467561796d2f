/*
 * Stateless arithmetic for zooming and panning: factors are looked up in an ascending table or
 * fitted to an area, and sizes and pans are derived from them.
 */
#include "viewer/cellzoom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cellzoom {

namespace {

// Whole factors upwards, so that enlarged pixels stay of one size.
constexpr std::array Steps {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1.0,
    2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 16.0};
// Keeps a factor that differs from a step only by rounding from being sent to that same step
// again.
constexpr double Tolerance = 1e-9;

int clampedAxis(int pan, int centred, int view, int frame)
{
    if (view <= frame)
        return 0;
    // The pans at which an edge of the view meets the frame's. A view of 500 in a frame of 300,
    // centred at -100, may pan from -100 to 100.
    const int farEdgeAtTheFrames = frame - view - centred;
    const int nearEdgeAtTheFrames = -centred;
    return std::clamp(pan, std::min(farEdgeAtTheFrames, nearEdgeAtTheFrames),
        std::max(farEdgeAtTheFrames, nearEdgeAtTheFrames));
}

} // namespace

double zoomedIn(double factor, QSize cell)
{
    const auto *next =
        std::find_if(Steps.begin(), Steps.end(), [&](double step) { return step > factor + Tolerance; });
    if (next == Steps.end())
        return factor;
    const QSize scaled = scaledSize(cell, *next);
    // A cell 5000 wide stays at 6, because 8 would make it 40000.
    if (scaled.width() > MaxSide || scaled.height() > MaxSide)
        return factor;
    return *next;
}

double zoomedOut(double factor)
{
    // Searches from the largest step down: 0.4 gives 1/3, while a fitted 0.05 has no step below it
    // and comes back unchanged.
    const auto next =
        std::find_if(Steps.rbegin(), Steps.rend(), [&](double step) { return step < factor - Tolerance; });
    return next == Steps.rend() ? factor : *next;
}

QSize scaledSize(QSize cell, double factor)
{
    const auto side = [factor](int length) {
        // A side of 3 at 1/16 rounds to 0 and is raised to 1.
        return length <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(length * factor)));
    };
    return {side(cell.width()), side(cell.height())};
}

QSize fitArea(QSize frameOuter, int borderWidth)
{
    const int around = 2 * (borderWidth + FitMargin);
    return (frameOuter - QSize(around, around)).expandedTo({0, 0});
}

double fitFactor(QSize cell, QSize area)
{
    if (cell.isEmpty() || area.isEmpty())
        return 1;
    return std::min(double(area.width()) / cell.width(), double(area.height()) / cell.height());
}

QPoint clampedPan(QPoint pan, QPoint centred, QSize view, QSize frame)
{
    return {clampedAxis(pan.x(), centred.x(), view.width(), frame.width()),
        clampedAxis(pan.y(), centred.y(), view.height(), frame.height())};
}

QPoint zoomedPan(QPoint pan, double from, double to)
{
    if (from <= 0 || to <= 0)
        return {};
    // The pan is an offset from the centre, so it grows with the cell: 30 becomes 60 from 1 to 2.
    const double ratio = to / from;
    return {int(std::lround(pan.x() * ratio)), int(std::lround(pan.y() * ratio))};
}

} // namespace cellzoom
