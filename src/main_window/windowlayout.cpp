/*
 * Works out the main window's sizes and positions, converting between twips and pixels.
 */
#include "main_window/windowlayout.h"

#include <cmath>

namespace windowlayout {

QSize minimumOuterPixels(double tpp)
{
    // The 1e-9 keeps rounding error just above a whole number from adding a pixel; at 15 twips per
    // pixel, 6700 gives 446.67, so 447.
    return {static_cast<int>(std::ceil(MinOuterWidthTwips / tpp - 1e-9)),
        static_cast<int>(std::ceil(MinOuterHeightTwips / tpp - 1e-9))};
}

QSize minimumClientPixels(QSize frame, double tpp)
{
    // A frame as large as the minimum still leaves a client of 1 by 1.
    return (minimumOuterPixels(tpp) - frame).expandedTo({1, 1});
}

QSize clientSizeWithMinimum(QSize client, QSize frame, double tpp)
{
    return client.expandedTo(minimumClientPixels(frame, tpp));
}

QSize viewFrameSize(double outerWidthTwips, int clientHeight, int frameTop, int tppx)
{
    const double width = outerWidthTwips / tppx - FrameWidthMargin;
    return {static_cast<int>(std::lround(width)), clientHeight - frameTop - FrameBottomMargin};
}

QPointF centredPictureTwips(QSize frame, QSize picture, int tppx, int tppy)
{
    // Stored in single precision, as the position of a control inside a frame is.
    const auto left = static_cast<float>((frame.width() - picture.width()) / 2.0 * tppx);
    // Dividing by 2.0 keeps half pixels: a difference of 5 at 15 twips gives 37.5.
    const auto top = static_cast<float>((frame.height() - picture.height()) / 2.0 * tppy);
    return {left, top};
}

} // namespace windowlayout
