#pragma once

#include <QPointF>
#include <QSize>

// The arithmetic that keeps the main window at its minimum size, lets the view frame follow the window
// and centres the cell view in it. Pure functions, so that they can be checked over a table of sizes.
namespace windowlayout {

constexpr int MinOuterWidthTwips = 6700;
constexpr int MinOuterHeightTwips = 7000;
constexpr int FrameWidthMargin = 25; // pixels between the view frame's width and the window's outer width
constexpr int FrameBottomMargin = 30; // pixels between the view frame's bottom and the client area's bottom

// The smallest outer size in pixels that is not below the minimum in twips.
[[nodiscard]] QSize minimumOuterPixels(double twipsPerPixel);

// The smallest client size whose outer size, with the window manager's frame (outer less client size, in
// pixels) around it, is not below the minimum.
[[nodiscard]] QSize minimumClientPixels(QSize frame, double twipsPerPixel);

// The client size a window asked to be `client` gets: that size, widened and heightened only as far as
// the minimum outer size needs.
[[nodiscard]] QSize clientSizeWithMinimum(QSize client, QSize frame, double twipsPerPixel);

// Size of the view frame for a window of the given outer width (twips) and client height (pixels).
// tppx is the whole-number horizontal twips per pixel.
[[nodiscard]] QSize viewFrameSize(double outerWidthTwips, int clientHeight, int frameTop, int tppx);

// Position of the cell view inside the view frame, in twips: the halved difference of the two sizes in
// pixels, turned into twips with the whole-number twips per pixel of each axis. A picture larger than the
// frame gets a negative offset and stays centred, clipped on both sides.
[[nodiscard]] QPointF centredPictureTwips(QSize frameOuter, QSize pictureInner, int tppx, int tppy);

} // namespace windowlayout
