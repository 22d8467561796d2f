#include "detection/seamevidence.h"

#include <algorithm>
#include <array>

namespace {

// A seam's jump must stand this many times above the lines around it; JumpFloor is added to those, so
// that a faint jump in a flat region (JPEG noise) is no seam.
constexpr double JumpRatio = 3.0;
constexpr float JumpFloor = 2.0f;
// The share of rows in which a seam peaks must be this many times that of the lines around it.
constexpr double PeakRatio = 1.8;
constexpr float PeakFloor = 0.05f;
// A gutter line's spread must be this many times below that of the lines of content; averaged over the
// cells, FoldedGutterRatio times.
constexpr double GutterRatio = 3.0;
constexpr double FoldedGutterRatio = 2.5;
constexpr float GutterFloor = 1.0f;
// A jump across a boundary this large is an edge (a horizon), content even in lines of one colour each.
constexpr float EdgeJump = 24.0f;
// A seam spread over two boundaries (the sheet resized) must stand out this much, both added up.
constexpr double PairRatio = 2.0;

template<size_t N>
struct Samples
{
    std::array<float, N> values {};
    size_t size = 0;

    void add(float value)
    {
        if (size < N)
            values[size++] = value;
    }
    [[nodiscard]] float median()
    {
        if (size == 0)
            return 0;
        auto middle = values.begin() + std::ptrdiff_t(size / 2);
        std::nth_element(values.begin(), middle, values.begin() + std::ptrdiff_t(size));
        return *middle;
    }
};

float median(std::vector<float> values)
{
    if (values.empty())
        return 0;
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

SeamEvidence::SeamEvidence(const AxisProfile &profile)
    : m_profile(profile)
    , m_length(int(profile.jump.size()))
{
    m_uniformLimit = std::max(1.5f, 0.1f * median(profile.spread));
    double contentSpread = 0;
    int contentLines = 0;
    for (float spread : profile.spread) {
        if (spread > m_uniformLimit) {
            contentSpread += spread;
            ++contentLines;
        }
    }
    m_contentSpread = contentLines > 0 ? float(contentSpread / contentLines) : 0.0f;
    m_typicalJump = median(profile.jump) + JumpFloor;
    m_contentBefore.assign(size_t(m_length) + 1, 0);
    m_edgesBefore.assign(size_t(m_length) + 1, 0);
    for (int line = 0; line < m_length; ++line) {
        const bool content = !uniform(line);
        const bool edge = line > 0 && profile.jump[size_t(line)] >= EdgeJump;
        m_contentBefore[size_t(line) + 1] = m_contentBefore[size_t(line)] + (content ? 1 : 0);
        m_edgesBefore[size_t(line) + 1] = m_edgesBefore[size_t(line)] + (edge ? 1 : 0);
        if (content || edge)
            m_contentEnd = line + 1;
    }
}

int SeamEvidence::drawnCells(int pitch, int count) const
{
    int drawn = 0;
    bool emptyBefore = false;
    for (int cell = 0; cell < count; ++cell) {
        const size_t first = size_t(cell * pitch);
        const size_t end = size_t((cell + 1) * pitch);
        // Edges between the cell's own lines only: the one at its first line may be the seam.
        const bool content =
            m_contentBefore[end] > m_contentBefore[first] || m_edgesBefore[end] > m_edgesBefore[first + 1];
        if (!content) {
            emptyBefore = true;
            continue;
        }
        if (emptyBefore)
            return 0;
        drawn = cell + 1;
    }
    return drawn >= 2 ? drawn : 0;
}

float SeamEvidence::around(const std::vector<float> &measure, int boundary, int pitch) const
{
    // The lines around a seam that are no seam themselves: the nearest, and those 8, 16 and 24 lines away,
    // which share the seam's place in the 8 x 8 blocks of a JPEG picture.
    // Seams are left out of the nearest, but not of the block-aligned: were those all seams (cells of
    // 8 pixels), nothing would tell the grid from the blocks.
    const auto inside = [&](int line) {
        return line >= 1 && line < m_length;
    };
    const auto usable = [&](int line) {
        const int inCell = line % pitch;
        return inside(line) && inCell > 1 && inCell < pitch - 1;
    };
    Samples<10> near;
    Samples<6> blockAligned;
    for (int sign : {-1, 1}) {
        for (int distance = 4; distance <= 8; ++distance) {
            if (const int line = boundary + sign * distance; usable(line))
                near.add(measure[size_t(line)]);
        }
        for (int distance = 8; distance <= 24; distance += 8) {
            if (const int line = boundary + sign * distance; inside(line))
                blockAligned.add(measure[size_t(line)]);
        }
    }
    return std::max(near.median(), blockAligned.median());
}

double SeamEvidence::foldedGutter(int count) const
{
    // The lines at the same place in every cell, averaged: JPEG noise along a gap between sprites averages
    // out, and the gap stays.
    const int pitch = m_length / count;
    std::vector<float> folded(size_t(pitch), 0.0f);
    for (int line = 0; line < count * pitch; ++line)
        folded[size_t(line % pitch)] += m_profile.spread[size_t(line)] / float(count);
    const float boundary = std::min(folded.front(), folded.back());
    return median(folded) / (boundary + GutterFloor) / FoldedGutterRatio;
}

double SeamEvidence::at(int boundary, int pitch, Signs signs) const
{
    const std::vector<float> &jumps = m_profile.jump;
    const float nearby = around(jumps, boundary, pitch) + JumpFloor;
    const double single = jumps[size_t(boundary)] / nearby / JumpRatio;
    const float neighbour =
        std::max(jumps[size_t(boundary - 1)], boundary + 1 < m_length ? jumps[size_t(boundary + 1)] : 0.0f);
    const double pair = (jumps[size_t(boundary)] + neighbour) / (2 * nearby) / PairRatio;
    const double jump = std::max(single, pair);
    const double peaks = m_profile.peaks[size_t(boundary)]
        / (around(m_profile.peaks, boundary, pitch) + PeakFloor) / PeakRatio;
    if (signs == Signs::Peaks)
        return peaks;
    const float gutter = std::min(m_profile.spread[size_t(boundary - 1)], m_profile.spread[size_t(boundary)]);
    const double flatness = m_contentSpread / (gutter + GutterFloor) / GutterRatio;
    return std::max({jump, peaks, flatness});
}
