#include "detection/celllikeness.h"

#include <algorithm>
#include <cmath>

namespace {

// A cell's mean content this small is none.
constexpr double MeanOfNothing = 1e-6;

// The mean difference between the thumbnail at t and at t + shift along the axis (in thumbnail pixels,
// between pixels read linearly), for t from 0 to end.
double shiftedDifference(const Thumbnail &thumbnail, Qt::Orientation axis, double shift, double end)
{
    const bool columns = axis == Qt::Horizontal;
    const int along = columns ? thumbnail.width : thumbnail.height;
    const int across = columns ? thumbnail.height : thumbnail.width;
    const int whole = int(std::floor(shift));
    const float part = float(shift - whole);
    const int last = std::min(int(end), along - whole - 1);
    if (last <= 0)
        return 0.0;
    // Both ways round, the inner loop walks along a row of the thumbnail.
    const int outer = columns ? across : last;
    const int inner = columns ? last : across;
    const size_t step = columns ? 4 : 4 * size_t(thumbnail.width);
    double total = 0;
    for (int o = 0; o < outer; ++o) {
        const float *here = thumbnail.pixel(0, o);
        const float *first = columns ? thumbnail.pixel(whole, o) : thumbnail.pixel(0, o + whole);
        const float *second = first + step;
        float sum = 0;
        for (int i = 0; i < 4 * inner; ++i) {
            const float there = first[i] + part * (second[i] - first[i]);
            sum += std::abs(here[i] - there);
        }
        total += sum;
    }
    return total / (double(outer) * double(inner));
}

// The drawn cells of count cells of pitch before contentEnd, at least two.
int drawnCells(int count, double pitch, int contentEnd)
{
    return std::clamp(int(std::ceil(contentEnd / pitch - 1e-9)), 2, count);
}

// Each count's difference over the median of them all, which it returns.
double normalise(std::vector<double> &likeness, int maxCount)
{
    std::vector<double> differences(likeness.begin() + 2, likeness.begin() + maxCount + 1);
    std::nth_element(
        differences.begin(), differences.begin() + std::ptrdiff_t(differences.size() / 2), differences.end());
    const double typical = differences[differences.size() / 2];
    for (int count = 2; count <= maxCount; ++count)
        likeness[size_t(count)] = typical > 0 ? likeness[size_t(count)] / typical : 1.0;
    return typical;
}

} // namespace

std::vector<double> profileLikeness(const AxisProfile &profile, int contentEnd, int maxCount, Runs runs)
{
    std::vector<double> likeness(size_t(std::max(maxCount, 1)) + 1, 1.0);
    const int length = int(profile.spread.size());
    maxCount = std::min(maxCount, length / 2);
    if (maxCount < 2)
        return likeness;
    // Summed, so that each count can smooth the runs over an eighth of its cells: a figure bobbing by a
    // few lines from one frame to the next is still the same run.
    std::vector<double> sums(size_t(length) + 1, 0.0);
    for (size_t line = 0; line < size_t(length); ++line)
        sums[line + 1] =
            sums[line] + profile.spread[line] + (runs != Runs::Spread ? profile.jump[line] : 0.0f);
    for (int count = 2; count <= maxCount; ++count) {
        const int pitch = length / count;
        const int reach = pitch / 16;
        const auto smoothed = [&](int line) {
            const int from = std::max(0, line - reach);
            const int to = std::min(length, line + reach + 1);
            return (sums[size_t(to)] - sums[size_t(from)]) / (to - from);
        };
        const int end = pitch * (drawnCells(count, pitch, contentEnd) - 1);
        // Each cell's mean, for the shapes: cells with no content at all have none, and are not compared.
        const auto cellMean = [&](int cell) {
            return (sums[size_t(std::min(length, (cell + 1) * pitch))] - sums[size_t(cell * pitch)]) / pitch;
        };
        double total = 0;
        int compared = 0;
        for (int line = 0; line < end; ++line) {
            double here = smoothed(line);
            double there = smoothed(line + pitch);
            if (runs == Runs::Shape) {
                const double mean = cellMean(line / pitch);
                const double next = cellMean(line / pitch + 1);
                if (mean <= MeanOfNothing || next <= MeanOfNothing)
                    continue;
                here /= mean;
                there /= next;
            }
            total += std::abs(here - there);
            ++compared;
        }
        likeness[size_t(count)] = compared > 0 ? total / compared : 0.0;
    }
    normalise(likeness, maxCount);
    return likeness;
}

CellLikeness cellLikeness(
    const Thumbnail &thumbnail, Qt::Orientation axis, int length, int contentEnd, int maxCount)
{
    std::vector<double> likeness(size_t(std::max(maxCount, 1)) + 1, 1.0);
    const int reduced = axis == Qt::Horizontal ? thumbnail.width : thumbnail.height;
    if (length <= 0 || reduced < 2 || maxCount < 2)
        return {likeness, 0.0};
    const double scale = double(reduced) / length;
    for (int count = 2; count <= maxCount; ++count) {
        const int linePitch = length / count;
        const double pitch = double(linePitch) * scale;
        const int drawn = drawnCells(count, linePitch, contentEnd);
        likeness[size_t(count)] = shiftedDifference(thumbnail, axis, pitch, pitch * (drawn - 1));
    }
    const double contrast = normalise(likeness, maxCount);
    return {likeness, contrast};
}
