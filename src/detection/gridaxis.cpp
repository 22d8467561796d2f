#include "detection/gridaxis.h"

#include "detection/celllikeness.h"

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
// Runs of content this unlike, or more, are those of unrelated lines.
constexpr double UnlikeRuns = 0.6;
// A count whose cells are this much more alike than those of the counts either side is a grid's, seams or
// not.
constexpr double Dip = 0.6;
constexpr double DipMost = 0.5;
// For a seam to show, the picture must change this many times more a cell away than across a line, and
// by this much more: in a soft sky with grain, twice the grain is still no change.
constexpr double SeamShows = 1.5;
constexpr double SeamShowsBy = 12.0;
// A finer count's own seams are fainter than the coarser one's when below this share of them.
constexpr double FainterShare = 0.75;
// A seam off its place in the cutter's grid counts this much less.
constexpr double OffPlace = 0.9;
// How far off its place in the cutter's grid a seam is looked for.
constexpr int MostOff = 2;
// A rival count has this share of the chosen one's strength and weakest seam.
constexpr double RivalShare = 0.5;
// A finer count, or one that shares no seam, whose cells look more alike than the chosen one's (by
// AlikeRivalMargin, and AlikeFiner at most) rivals it with this much evidence for its weakest seam.
constexpr double AlikeRival = 0.4;
constexpr double AlikeFiner = 0.65;
constexpr double AlikeRivalMargin = 0.2;
// A count sharing no seam with the chosen one is no rival where its cells look less alike by this much:
// the gutters a sprite sheet's plain ground gives at many counts.
constexpr double OutclassedMargin = 0.4;
// A finer count with this much evidence for its weakest seam is nearly a grid.
constexpr double NearMiss = 0.75;
// Below this, no count of two or more looks like a grid at all.
constexpr double NoGridScore = 0.45;
// A sure 1 needs content in every cell of up to this many.
constexpr int CoarseCounts = 2;
// Seams count as near a grid only when they stand out this much more than lines halfway between them.
constexpr double BeyondChance = 1.2;
// Seams that peak across nearly every line, this much more than lines between them, are a grid's however
// unlike its cells: unrelated pictures side by side.
constexpr double PeaksBeyondChance = 2.0;
// Seams seen beyond chance, whatever the likeness of their cells, peak at least this much.
constexpr double SeenPeaks = 0.5;
// Two cells that look this unlike are no sure grid: their single seam may be a horizon.
constexpr double UnlikeHalves = 1.2;
// Cells at least this long say whether they look alike.
constexpr int AlikeCellLength = 16;
// Unrelated pictures side by side: each seam peaking in this share of the lines and with this much
// evidence of its peaks, where no comb of seams moved from their places (in at least SideBySideShifts
// places) has half of it. (Two such pictures are never sure: see UnlikeHalves.)
constexpr float SideBySideShare = 0.35f;
constexpr double SideBySidePeaks = 1.0;
constexpr double SideBySideMoved = 0.5;
constexpr int SideBySideShifts = 4;
constexpr int SmallPitch = 64;
// The typical jump across a line (with its floor of 2) must be at least this.
constexpr double SideBySideJump = 4.0;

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

// The weakest of seams, one in six of them left out.
double weakestOf(std::vector<double> seams)
{
    if (seams.empty())
        return 0.0;
    std::sort(seams.begin(), seams.end());
    return seams[std::min(seams.size() / SeamsPerFaintOne, seams.size() - 1)];
}

} // namespace

GridAxis::GridAxis(const AxisProfile &profile, int maxCount, CellLikeness likeness, int cameraCount)
    : m_profile(profile)
    , m_seams(profile)
    , m_maxCount(std::min(maxCount, m_seams.length() / MinCellLength))
    , m_likeness(std::move(likeness.byCount))
    , m_contrast(likeness.contrast)
    , m_profileLikeness(::profileLikeness(profile, m_seams.contentEnd(), m_maxCount))
    , m_spreadLikeness(::profileLikeness(profile, m_seams.contentEnd(), m_maxCount, Runs::Spread))
    , m_shapeLikeness(::profileLikeness(profile, m_seams.contentEnd(), m_maxCount, Runs::Shape))
    , m_cameraCount(cameraCount)
{
    m_sideBySide.assign(size_t(std::max(m_maxCount, 1)) + 1, false);
    for (int count = 2; count <= m_maxCount; ++count)
        m_sideBySide[size_t(count)] = seamsSideBySide(count);
}

double GridAxis::seamAt(int seam, int count, int shift, SeamEvidence::Signs signs) const
{
    const int length = m_seams.length();
    const int pitch = length / count;
    const int exact = seam * pitch + shift;
    double seen = m_seams.at(exact, pitch, signs);
    const int scaled = int((qint64(seam) * length * 2 + count) / (2 * count)) + shift;
    // Near both: a resized sheet's seams stay near k · length / count, and the cutter's must not move far.
    for (int line = std::max({scaled - 1, exact - MostOff, 1});
         line <= std::min({scaled + 1, exact + MostOff, length - 1}); ++line) {
        if (line != exact)
            seen = std::max(seen, OffPlace * m_seams.at(line, pitch, signs));
    }
    return seen;
}

double GridAxis::weakestPeaks(int count) const
{
    std::vector<double> seams;
    for (int seam = 1; seam < count; ++seam)
        seams.push_back(seamAt(seam, count, 0, SeamEvidence::Signs::Peaks));
    return weakestOf(std::move(seams));
}

bool GridAxis::seamsSideBySide(int count) const
{
    const int length = m_seams.length();
    const int pitch = length / count;
    // Photographs fill their cells: where most lines are like the next, as on a figure's plain ground,
    // the edges of one figure may fall where seams would.
    if (pitch < AlikeCellLength || m_seams.typicalJump() < SideBySideJump)
        return false;
    for (int seam = 1; seam < count; ++seam) {
        const int exact = seam * pitch;
        float share = 0;
        for (int line = std::max(1, exact - MostOff); line <= std::min(length - 1, exact + MostOff); ++line)
            share = std::max(share, m_profile.peaks[size_t(line)]);
        if (share < SideBySideShare)
            return false;
    }
    const double seen = weakestPeaks(count);
    if (seen < SideBySidePeaks)
        return false;
    // Moved by whole JPEG blocks, so that block edges fall alike; small cells by half blocks, to have
    // places enough to compare.
    int shifts = 0;
    const int by = pitch < SmallPitch ? 4 : 8;
    for (int shift = (pitch * 15 / 100 + by - 1) / by * by; shift <= pitch * 85 / 100; shift += by) {
        std::vector<double> seams;
        for (int seam = 0; seam < count - 1; ++seam)
            seams.push_back(seamAt(seam, count, shift, SeamEvidence::Signs::Peaks));
        if (weakestOf(std::move(seams)) > SideBySideMoved * seen)
            return false;
        ++shifts;
    }
    return shifts >= SideBySideShifts;
}

double GridAxis::weakestBetween(int count, SeamEvidence::Signs signs) const
{
    // At several places between the seams, of which one may fall on the seams of another count.
    const int pitch = m_seams.length() / count;
    std::vector<double> weakest;
    for (const int tenths : {3, 4, 5, 6, 7}) {
        std::vector<double> seams;
        for (int seam = 0; seam < count - 1; ++seam)
            seams.push_back(seamAt(seam, count, pitch * tenths / 10, signs));
        weakest.push_back(weakestOf(std::move(seams)));
    }
    std::nth_element(weakest.begin(), weakest.begin() + 2, weakest.end());
    return weakest[2];
}

CountEvidence GridAxis::evidence(int count) const
{
    if (count < 2 || count > m_maxCount)
        return {};
    const int pitch = m_seams.length() / count;
    const int drawn = m_seams.drawnCells(pitch, count);
    if (drawn == 0)
        return {};
    // The runs of content repeating at the pitch speak for it where the cells do not look unlike (a
    // figure's own shape repeats too): a frame's top, middle and bottom in every cell.
    const double alike = likeness(count) <= 1.0 && size_t(count) < m_spreadLikeness.size()
        ? std::min(likeness(count), std::max(profileLikeness(count), m_spreadLikeness[size_t(count)]))
        : likeness(count);
    // Unrelated pictures side by side look nothing alike, and that says nothing against their seams.
    const double weight = sideBySide(count) ? std::max(1.0, likenessWeight(alike)) : likenessWeight(alike);
    const double bonus = weight * (count == m_cameraCount ? CameraBonus : 1.0);
    const double folded = m_seams.foldedGutter(count);
    std::vector<double> seams;
    CountEvidence evidence;
    evidence.seams.assign(size_t(count) - 1, 0.0);
    // Up to the seam between the last drawn cell and the first empty one: the lines between two empty
    // cells are no evidence.
    for (int seam = 1; seam <= std::min(drawn, count - 1); ++seam) {
        const double seen = std::max(folded, seamAt(seam, count));
        evidence.seams[size_t(seam) - 1] = seen;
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

bool GridAxis::cutsIntoParts(const Counts &counts, int coarser, int finer) const
{
    // The runs of unrelated pictures side by side are unlike at every count, and so are their cells.
    if (profileLikeness(finer) > std::max(UnlikeRuns, profileLikeness(coarser) + LikenessMargin)
        && !(likeness(coarser) > 1.0 && sideBySide(finer)))
        return true;
    // Coarser cells partly empty, as in a sheet's last row, hold fainter runs of the same shape: where their
    // shapes are clearly more alike than the runs themselves, the shapes tell.
    if (shapeLikeness(coarser) + LikenessMargin <= profileLikeness(coarser)
        && shapeLikeness(finer) > std::max(UnlikeRuns, shapeLikeness(coarser) + LikenessMargin)
        && !(likeness(coarser) > 1.0 && sideBySide(finer)))
        return true;
    if (likeness(finer) <= likeness(coarser) + LikenessMargin)
        return false;
    // The finer count's seams that the coarser one has, and its own.
    const std::vector<double> &seams = counts[size_t(finer)].seams;
    const int step = finer / coarser;
    double shared = StrongestSeam;
    double own = StrongestSeam;
    for (size_t seam = 1; seam <= seams.size(); ++seam) {
        if (seams[seam - 1] <= 0)
            continue;
        double &weakest = seam % size_t(step) == 0 ? shared : own;
        weakest = std::min(weakest, seams[seam - 1]);
    }
    return own < FainterShare * shared;
}

bool GridAxis::plausible(const Counts &counts, int count) const
{
    if (!counts[size_t(count)].passes())
        return false;
    for (int smaller = 2; smaller < count; ++smaller) {
        if (counts[size_t(smaller)].passes() && nests(smaller, count)
            && cutsIntoParts(counts, smaller, count))
            return false;
    }
    return true;
}

bool GridAxis::looksMostAlike(const Counts &counts, int chosen) const
{
    // Narrow figures on a plain ground find gutters at many counts, the frames' own count among them.
    for (int count = 2; count <= m_maxCount; ++count) {
        if (!nests(std::min(count, chosen), std::max(count, chosen)) && likeness(count) < likeness(chosen)
            && counts[size_t(count)].weakest >= AlikeRival)
            return false;
    }
    return true;
}

bool GridAxis::rivalled(const Counts &counts, int chosen) const
{
    const CountEvidence &best = counts[size_t(chosen)];
    const bool mostAlike = looksMostAlike(counts, chosen);
    for (int count = 2; count <= m_maxCount; ++count) {
        const CountEvidence &other = counts[size_t(count)];
        if (count == chosen)
            continue;
        const bool nesting = nests(std::min(count, chosen), std::max(count, chosen));
        // Cells that look clearly more alike, whose seams show something: a burst whose every other seam
        // a resize has blurred, or frames whose seams are faint beside a seam of the scene. (Coarser
        // nesting cells may look more alike where a loop repeats.)
        if ((count > chosen || !nesting) && likeness(count) + AlikeRivalMargin <= likeness(chosen)
            && likeness(count) <= AlikeFiner && other.weakest >= AlikeRival)
            return true;
        // A grid that passes and shares no seam is a rival when its weakest seam is not far weaker,
        // however few its seams: more seams add more strength, fewer but clearer ones are as good.
        if (!nesting) {
            // Outclassed: the chosen cells look much more alike, and no other such count looks more alike.
            const bool outclassed = mostAlike && likeness(count) >= likeness(chosen) + OutclassedMargin;
            if (!outclassed && other.weakest >= RivalShare * best.weakest && plausible(counts, count))
                return true;
        } else if (other.strength >= RivalShare * best.strength && count > chosen
            && (!cutsIntoParts(counts, chosen, count) || likeness(count) <= likeness(chosen))
            && (other.passes() || other.weakest >= NearMiss)) {
            return true;
        }
    }
    return false;
}

bool GridAxis::nothingNear(const Counts &counts) const
{
    for (int count = 2; count <= m_maxCount; ++count) {
        // Weighed as the count is, and as seen against the lines between its seams, seen alike.
        const double weakest = counts[size_t(count)].weakest;
        const double seen = weakestOf(counts[size_t(count)].seams);
        const double between = weakestBetween(count);
        const double peaks = weakestPeaks(count);
        const double peaksBetween = weakestBetween(count, SeamEvidence::Signs::Peaks);
        // A count that nearly passes is near whatever chance gives between its seams.
        if (weakest >= NearMiss)
            return false;
        if ((weakest >= NoGridScore && seen >= BeyondChance * between)
            || peaks >= std::max(1.0, PeaksBeyondChance * peaksBetween))
            return false;
        // Seams that stand out as seen and peak beyond chance, in cells that look unlike though not so unlike
        // as to be no grid at all: a soft sky's frames whose exposures differ, a figure moving across them.
        // (A figure's plain ground gives its own parts' lines as much.)
        if (weakest > 0 && m_seams.typicalJump() >= SideBySideJump
            && seen >= std::max(NoGridScore, BeyondChance * between)
            && peaks >= std::max(SeenPeaks, PeaksBeyondChance * peaksBetween))
            return false;
    }
    for (int count = 2; count <= m_maxCount; ++count) {
        if (m_seams.length() / count < AlikeCellLength)
            break;
        const auto dips = [&](const std::vector<double> &alike) {
            const auto at = [&](int other) {
                return size_t(other) < alike.size() ? alike[size_t(other)] : 1.0;
            };
            const double around = count == 2 ? at(3) : std::min(at(count - 1), at(count + 1));
            return at(count) <= std::min(DipMost, Dip * around);
        };
        if (dips(m_likeness) || dips(m_profileLikeness))
            return false;
    }
    // Coarse cells that hold nothing could have hidden a seam: a soft sky over a whole row of frames.
    for (int count = 2; count <= std::min(m_maxCount, CoarseCounts); ++count) {
        if (m_seams.drawnCells(m_seams.length() / count, count) != count)
            return false;
    }
    return m_contrast >= SeamShows * m_seams.typicalJump()
        && m_contrast - m_seams.typicalJump() >= SeamShowsBy;
}

AxisGuess GridAxis::guess() const
{
    Counts counts(size_t(std::max(m_maxCount, 1)) + 1);
    double strongest = 0;
    for (int count = 2; count <= m_maxCount; ++count) {
        counts[size_t(count)] = evidence(count);
        strongest = std::max(strongest, counts[size_t(count)].weakest);
    }
    // Of the counts that pass, those whose weakest seam is not far below the clearest one's; of those,
    // the one with the most strength. Many faint gutters in the empty parts of small sprites add up, but
    // do not outweigh a few clear seams.
    // A finer count that passes and nests the clearest one shares its seams, and is not cut into parts
    // by it (plausible): it competes however much fainter its own seams are.
    double clearest = 0;
    int clearestCount = 0;
    for (int count = 2; count <= m_maxCount; ++count) {
        if (plausible(counts, count) && counts[size_t(count)].weakest > clearest) {
            clearest = counts[size_t(count)].weakest;
            clearestCount = count;
        }
    }
    int chosen = 0;
    for (int count = 2; count <= m_maxCount; ++count) {
        const CountEvidence &evidence = counts[size_t(count)];
        const bool nestsClearest = clearestCount > 0 && count > clearestCount && nests(clearestCount, count);
        if ((evidence.weakest >= RivalShare * clearest || nestsClearest) && plausible(counts, count)
            && (chosen == 0 || evidence.strength >= counts[size_t(chosen)].strength))
            chosen = count;
    }
    if (chosen == 0)
        return {1, strongest, m_seams.hasContent() && nothingNear(counts)};
    // A finer count nesting the chosen one that nearly passes with more strength and cells that look at
    // least as alike, not cut into parts by it: a sheet whose every other seam a resize has blurred. (Many
    // clear seams of a figure's own parts give a finer count strength too, its cells less alike.)
    const int coarser = chosen;
    for (int count = 2 * coarser; count <= m_maxCount; count += coarser) {
        const CountEvidence &finer = counts[size_t(count)];
        if (finer.weakest >= NearMiss && finer.strength > counts[size_t(chosen)].strength
            && likeness(count) <= likeness(coarser) && !cutsIntoParts(counts, coarser, count))
            chosen = count;
    }
    const double strength = counts[size_t(chosen)].strength;
    // A single seam between halves that look unlike may be a horizon, or a figure's waist.
    const bool horizon = chosen == 2 && likeness(chosen) > UnlikeHalves;
    return {chosen, strength, strength >= SureStrength && !horizon && !rivalled(counts, chosen)};
}
