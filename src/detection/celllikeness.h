#pragma once

#include "detection/seamprofile.h"

#include <Qt>

#include <vector>

// How much the cells of each count look like their neighbours: the mean difference between the thumbnail
// and itself moved by one cell along the axis, over the median of that for every count from 2 to
// maxCount. The frames of a burst or an animation are alike, so the right count and its divisors come out
// well below 1 and most others near 1. Entry n is for count n; entries 0 and 1 are 1. Only the cells
// before contentEnd (a line of the picture) are compared: the empty cells at the end of a sheet are
// unlike every drawn one.
struct CellLikeness
{
    std::vector<double> byCount;
    // The median of the differences themselves, per pixel (four channels): how much the picture changes
    // from one place to another a cell away, which a seam between two frames would show.
    double contrast = 0;
};

[[nodiscard]] CellLikeness cellLikeness(
    const Thumbnail &thumbnail, Qt::Orientation axis, int length, int contentEnd, int maxCount);

// The same for the content of each line along the axis (its spread and the jump before it), at the
// picture's full resolution: a count whose cells each hold a frame has the same run of content in every
// cell, where a count that cuts frames in parts has the top of a frame beside its bottom. This holds for
// frames that move and change too, and for a sprite smaller than its cell.
// What a line's run is made of: its spread and the jump before it, or its spread alone (which the seams
// themselves, jumps at the pitch, do not make alike); or the shape of the first, each cell's run over its
// mean, so that a cell partly empty (a sheet's last row not full) holds the same run, fainter.
enum class Runs { SpreadAndJump, Spread, Shape };
[[nodiscard]] std::vector<double> profileLikeness(
    const AxisProfile &profile, int contentEnd, int maxCount, Runs runs = Runs::SpreadAndJump);
