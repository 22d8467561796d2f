#pragma once

#include "detection/seamprofile.h"

#include <Qt>

#include <vector>

// How much the cells of each count look like their neighbours: the mean difference between the thumbnail
// and itself moved by one cell along the axis, over the median of that for every count from 2 to
// maxCount. The frames of a burst or an animation are alike, so the right count and its divisors come out
// well below 1 and most others near 1. Entry n is for count n; entries 0 and 1 are 1.
[[nodiscard]] std::vector<double> cellLikeness(
    const Thumbnail &thumbnail, Qt::Orientation axis, int length, int maxCount);
