#pragma once

#include <QPoint>
#include <QSize>

// The arithmetic of the cell view's zoom: the steps that Ctrl+wheel and the zoom keys go through, the
// factor that fits a cell into the view frame, and the size a cell is drawn at. Pure functions, so that
// they can be checked over a table of sizes.
namespace cellzoom {

constexpr double MinFactor = 1.0 / 16;
constexpr double MaxFactor = 16;
// No side of a zoomed cell grows beyond this many pixels: a large cell stops zooming in earlier.
constexpr int MaxSide = 32768;
// Pixels kept free between the view frame's outer box and the fitted cell view, on each side.
constexpr int FitMargin = 4;

// The next step above or below the factor; a factor between two steps (a fitted one) goes to the
// neighbouring step. The step above is refused (the factor comes back unchanged) where the cell would
// exceed MaxSide, as is any step beyond MinFactor and MaxFactor.
[[nodiscard]] double zoomedIn(double factor, QSize cell);
[[nodiscard]] double zoomedOut(double factor);

// The size the cell is drawn at: each side scaled and rounded, at least 1 pixel where the cell has any.
[[nodiscard]] QSize scaledSize(QSize cell, double factor);

// The room a fitted cell has inside a view frame of that outer size, around it the view's own border
// of borderWidth pixels and FitMargin.
[[nodiscard]] QSize fitArea(QSize frameOuter, int borderWidth);

// The largest factor that shows the whole cell in the area, enlarging beyond the steps as well as
// reducing below them; 1 for an empty cell or no room.
[[nodiscard]] double fitFactor(QSize cell, QSize area);

// The pan: how far a cell view larger than its frame is moved from the place that centres it in the frame,
// the view and the frame both measured from their outer edges. Along an axis where the view is no longer
// than the frame there is none; where it is longer, the view keeps covering the frame (neither of its
// edges comes inside the frame's), so that nothing beyond the cell's edges is ever in sight.
[[nodiscard]] QPoint clampedPan(QPoint pan, QPoint centred, QSize view, QSize frame);

// The pan after a zoom from one factor to the other: the point of the cell at the frame's centre stays
// there (before clamping to the new size).
[[nodiscard]] QPoint zoomedPan(QPoint pan, double from, double to);

// Pixels an arrow key moves a pannable view by.
constexpr int PanStep = 32;

// Enlarging keeps the pixels square (nearest neighbour); reducing averages them.
[[nodiscard]] constexpr bool smoothAt(double factor)
{
    return factor < 1;
}

} // namespace cellzoom
