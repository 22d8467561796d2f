#include "detection/celllikeness.h"

#include <algorithm>
#include <cmath>

namespace {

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

} // namespace

std::vector<double> cellLikeness(const Thumbnail &thumbnail, Qt::Orientation axis, int length, int maxCount)
{
    std::vector<double> likeness(size_t(std::max(maxCount, 1)) + 1, 1.0);
    const int reduced = axis == Qt::Horizontal ? thumbnail.width : thumbnail.height;
    if (length <= 0 || reduced < 2 || maxCount < 2)
        return likeness;
    const double scale = double(reduced) / length;
    std::vector<double> differences;
    for (int count = 2; count <= maxCount; ++count) {
        const double pitch = double(length / count) * scale;
        likeness[size_t(count)] = shiftedDifference(thumbnail, axis, pitch, pitch * (count - 1));
        differences.push_back(likeness[size_t(count)]);
    }
    std::nth_element(
        differences.begin(), differences.begin() + std::ptrdiff_t(differences.size() / 2), differences.end());
    const double typical = differences[differences.size() / 2];
    for (int count = 2; count <= maxCount; ++count)
        likeness[size_t(count)] = typical > 0 ? likeness[size_t(count)] / typical : 1.0;
    return likeness;
}
