#include "detection/gridaxis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MinCellLength = 4;
// One seam in this many may be faint, down to FaintestSeam.
constexpr size_t SeamsPerFaintOne = 6;
constexpr double FaintestSeam = 0.5;
// A seam's evidence counts up to this in a count's strength.
constexpr double StrongestSeam = 3.0;
// A count needs this strength to be sure: a single seam 1.4 times what is just enough.
const double SureStrength = std::log(1.4);
// A count that splits the cells of a smaller one into parts is no grid when its cells look less alike
// than the smaller one's by this much: it cuts frames into pieces.
constexpr double LikenessMargin = 0.25;
// A rival count has this share of the chosen one's strength and weakest seam.
constexpr double RivalShare = 0.5;
// A finer count with this much evidence for its weakest seam is nearly a grid.
constexpr double NearMiss = 0.75;
// Below this, no count of two or more looks like a grid at all.
constexpr double NoGridScore = 0.45;
// Cells this alike or more, and at least this long.
constexpr double AlikeCells = 0.6;
constexpr int AlikeCellLength = 16;

// The count a known camera's layout suggests needs this much less evidence.
constexpr double CameraBonus = 1.5;

// Cells that look much like their neighbours need up to half the evidence of their seams; cells that look
// less alike than those of most counts need more, and cells twice as unlike are no grid.
double likenessWeight(double likeness)
{
    if (likeness <= 0.3)
        return 2.0;
    if (likeness <= 0.6)
        return 2.0 - (likeness - 0.3) / 0.3;
    if (likeness <= 0.9)
        return 1.0;
    return std::max(0.0, 1.0 - (likeness - 0.9) / 1.1);
}

} // namespace

GridAxis::GridAxis(const AxisProfile &profile, int maxCount, std::vector<double> likeness, int cameraCount)
    : m_seams(profile)
    , m_maxCount(std::min(maxCount, m_seams.length() / MinCellLength))
    , m_likeness(std::move(likeness))
    , m_cameraCount(cameraCount)
{ }

CountEvidence GridAxis::evidence(int count) const
{
    if (count < 2 || count > m_maxCount)
        return {};
    const int pitch = m_seams.length() / count;
    if (!m_seams.cellsHoldContent(pitch, count))
        return {};
    const double bonus = likenessWeight(likeness(count)) * (count == m_cameraCount ? CameraBonus : 1.0);
    const double folded = m_seams.foldedGutter(count);
    std::vector<double> seams;
    CountEvidence evidence;
    for (int seam = 1; seam < count; ++seam) {
        const double seen = std::max(folded, m_seams.at(seam * pitch, pitch));
        seams.push_back(bonus * seen);
        evidence.strength += std::log(std::clamp(seen, 1e-3, StrongestSeam) * std::max(bonus, 1e-3));
    }
    // Of many seams, a few may be faint (two frames that happen to meet smoothly), though none missing.
    std::sort(seams.begin(), seams.end());
    const size_t faint = std::min(seams.size() / SeamsPerFaintOne,
        size_t(std::count_if(
            seams.begin(), seams.end(), [](double seam) { return seam >= FaintestSeam && seam < 1.0; })));
    evidence.weakest = seams[faint];
    return evidence;
}

bool GridAxis::nests(int smaller, int larger)
{
    // By count, not by pixel: with a remainder, floor(length / larger) times larger / smaller may miss
    // floor(length / smaller) by a pixel or two, yet the finer grid still cuts every coarser cell in parts.
    return larger % smaller == 0;
}

bool GridAxis::plausible(const Counts &counts, int count) const
{
    if (!counts[size_t(count)].passes())
        return false;
    for (int smaller = 2; smaller < count; ++smaller) {
        if (counts[size_t(smaller)].passes() && nests(smaller, count)
            && likeness(count) > likeness(smaller) + LikenessMargin)
            return false;
    }
    return true;
}

bool GridAxis::rivalled(const Counts &counts, int chosen) const
{
    const CountEvidence &best = counts[size_t(chosen)];
    for (int count = 2; count <= m_maxCount; ++count) {
        const CountEvidence &other = counts[size_t(count)];
        if (count == chosen || other.strength < RivalShare * best.strength)
            continue;
        if (!nests(std::min(count, chosen), std::max(count, chosen))) {
            if (plausible(counts, count) && other.weakest >= RivalShare * best.weakest)
                return true;
        } else if (count > chosen && likeness(count) <= likeness(chosen) + LikenessMargin
            && (plausible(counts, count) || other.weakest >= NearMiss)) {
            return true;
        }
    }
    return false;
}

bool GridAxis::nothingNear(const Counts &counts) const
{
    for (int count = 2; count <= m_maxCount; ++count) {
        const double weakest = counts[size_t(count)].weakest;
        const bool alike = m_seams.length() / count >= AlikeCellLength && likeness(count) <= AlikeCells;
        if (weakest >= NoGridScore || (alike && weakest >= NoGridScore / 2))
            return false;
    }
    return true;
}

AxisGuess GridAxis::guess() const
{
    Counts counts(size_t(std::max(m_maxCount, 1)) + 1);
    double strongest = 0;
    for (int count = 2; count <= m_maxCount; ++count) {
        counts[size_t(count)] = evidence(count);
        strongest = std::max(strongest, counts[size_t(count)].weakest);
    }
    int chosen = 0;
    for (int count = 2; count <= m_maxCount; ++count) {
        if (plausible(counts, count)
            && (chosen == 0 || counts[size_t(count)].strength >= counts[size_t(chosen)].strength))
            chosen = count;
    }
    if (chosen == 0)
        return {1, strongest, m_seams.hasContent() && nothingNear(counts)};
    const double strength = counts[size_t(chosen)].strength;
    return {chosen, strength, strength >= SureStrength && !rivalled(counts, chosen)};
}
