#pragma once

#include "detection/celllikeness.h"
#include "detection/seamevidence.h"
#include "detection/seamprofile.h"

#include <vector>

// The count of cells along one axis of a picture, from that axis' line measures.
struct AxisGuess
{
    int count = 1;
    // The strength of count (see CountEvidence); for 1, the weakest seam of the count that came nearest.
    double strength = 0.0;
    bool sure = false;
};

// How well the seams of a count stand out. Each seam's evidence is 1 when just enough; weakest is the least
// of them (0 when a cell would hold nothing), strength adds their logarithms, so that many clear seams
// weigh more than one.
struct CountEvidence
{
    double weakest = 0.0;
    double strength = 0.0;
    // The seams' evidence as seen, before what is known beyond them weighs in: seam k (1 .. count - 1)
    // at k - 1, 0 for a seam between two empty cells at the end.
    std::vector<double> seams;

    [[nodiscard]] bool passes() const { return weakest >= 1.0; }
};

// Chooses the count of cells along an axis: the one whose seams all stand out, with the most evidence,
// and sure only when no other count, coarser or finer, comes close.
class GridAxis
{
public:
    // profile is kept by reference. likeness: see cellLikeness(); cells that look alike need less evidence
    // of their seams, and so does cameraCount, the count a known camera's layout has along this axis (0 for
    // none).
    GridAxis(const AxisProfile &profile, int maxCount, CellLikeness likeness, int cameraCount);

    [[nodiscard]] AxisGuess guess() const;
    [[nodiscard]] CountEvidence evidence(int count) const;

private:
    using Counts = std::vector<CountEvidence>; // by count

    // The evidence for seam k of count cells, at k · floor(length / count) or, a little less, a line or
    // two off it near k · length / count, where a resized sheet has it.
    [[nodiscard]] double seamAt(int seam, int count, int shift = 0,
        SeamEvidence::Signs signs = SeamEvidence::Signs::JumpOrGutter) const;
    // The weakest of count's seams by how many lines peak across them alone, however unlike the cells:
    // unrelated pictures side by side.
    [[nodiscard]] double weakestPeaks(int count) const;
    // Whether count's seams are those of unrelated pictures side by side (a contact sheet without gutters),
    // whose cells look nothing alike: each seam peaks across most lines, and the same comb of seams moved
    // from its places finds nothing like it. Worked out once for every count (m_sideBySide).
    [[nodiscard]] bool seamsSideBySide(int count) const;
    [[nodiscard]] bool sideBySide(int count) const
    {
        return size_t(count) < m_sideBySide.size() && m_sideBySide[size_t(count)];
    }
    // The weakest evidence, as for count's seams, of the lines between them (the median of five places
    // from 0.3 to 0.7 of a cell, of which one may be another count's seam): what chance gives.
    [[nodiscard]] double weakestBetween(
        int count, SeamEvidence::Signs signs = SeamEvidence::Signs::JumpOrGutter) const;
    // Whether count passes, and does not merely cut the cells of a coarser count that passes into parts.
    [[nodiscard]] bool plausible(const Counts &counts, int count) const;
    // Whether the cells of the finer count, which nests the coarser, are parts of the coarser one's
    // frames: the run of content along the axis repeats at the coarser pitch and not at the finer one (a
    // frame's top beside its bottom, a sprite's head, body and legs as three rows), or so does its shape
    // where the coarser cells are partly empty; or the finer cells look less alike and their own seams
    // are fainter than the coarser ones'. A loop repeated across the
    // sheet looks more alike at the coarser pitch, but its every seam is as clear.
    [[nodiscard]] bool cutsIntoParts(const Counts &counts, int coarser, int finer) const;
    // Whether another count comes close to the chosen one: one whose seams are not among the chosen ones,
    // with half its weakest seam, unless outclassed; or a finer one, not cutting its cells in parts, that
    // passes or nearly passes with half its strength.
    [[nodiscard]] bool rivalled(const Counts &counts, int chosen) const;
    // Whether no count sharing none of the chosen one's seams, with seams of some evidence, looks more
    // alike than it: then a count sharing none of its seams whose cells look much less alike is
    // outclassed, no rival.
    [[nodiscard]] bool looksMostAlike(const Counts &counts, int chosen) const;
    // Whether no count comes near passing beyond what chance gives between its seams, nor shows seams
    // that peak across every line, nor seams that stand out as seen and peak beyond chance in cells not
    // too unlike for a grid, nor halfway with cells that look alike; and both halves of the axis
    // hold content that could have shown a seam. (Shifted by a few pixels, any smooth picture looks
    // alike: small cells say nothing so.) And the picture must change enough from one place to another
    // for a seam between two frames to show: in a soft sky every seam is faint.
    [[nodiscard]] bool nothingNear(const Counts &counts) const;
    // Whether the larger count cuts every cell of the smaller one into parts.
    [[nodiscard]] static bool nests(int smaller, int larger);
    [[nodiscard]] double likeness(int count) const
    {
        return size_t(count) < m_likeness.size() ? m_likeness[size_t(count)] : 1.0;
    }
    [[nodiscard]] double profileLikeness(int count) const
    {
        return size_t(count) < m_profileLikeness.size() ? m_profileLikeness[size_t(count)] : 1.0;
    }
    [[nodiscard]] double shapeLikeness(int count) const
    {
        return size_t(count) < m_shapeLikeness.size() ? m_shapeLikeness[size_t(count)] : 1.0;
    }

    const AxisProfile &m_profile;
    SeamEvidence m_seams;
    int m_maxCount;
    std::vector<double> m_likeness;
    double m_contrast;
    std::vector<double> m_profileLikeness;
    std::vector<double> m_spreadLikeness; // of the runs of the lines' spread alone
    std::vector<double> m_shapeLikeness; // of the runs' shapes, each cell's over its mean
    int m_cameraCount;
    std::vector<bool> m_sideBySide; // by count
};
