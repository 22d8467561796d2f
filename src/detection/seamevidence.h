#pragma once

#include "detection/seamprofile.h"

#include <vector>

// How much each line of one axis looks like the seam between two cells, from that axis' line measures:
// 1 is just enough, more is clearer. A seam is a jump of content across the line that stands out from the
// lines around it (in the mean difference, or in how many rows it peaks in), or a gutter: a line of one
// colour (transparent or flat) among lines of content.
class SeamEvidence
{
public:
    // What a seam may show: a jump across it or a gutter; or only that it peaks across nearly every line.
    enum class Signs { JumpOrGutter, Peaks };

    explicit SeamEvidence(const AxisProfile &profile);

    [[nodiscard]] int length() const { return m_length; }
    // The evidence at boundary (1 .. length - 1) for cells of pitch lines.
    [[nodiscard]] double at(int boundary, int pitch, Signs signs = Signs::JumpOrGutter) const;
    // The gutter evidence of the first and last lines of count cells, each averaged over every cell, so
    // that JPEG noise along a gap between sprites averages out and the gap stays.
    [[nodiscard]] double foldedGutter(int count) const;
    // How many of count cells of pitch lines are drawn: all of them up to the last one that holds
    // content (a line that is not of one colour, or an edge across the axis between two of its lines),
    // the cells after it being left empty, as at the end of a sprite sheet. 0 when fewer than two cells
    // hold content, or when an empty cell lies between two that do.
    [[nodiscard]] int drawnCells(int pitch, int count) const;
    [[nodiscard]] bool hasContent() const { return m_contentBefore.back() + m_edgesBefore.back() > 0; }
    // The median jump across a line, with the floor added that a seam's jump must stand above.
    [[nodiscard]] double typicalJump() const { return m_typicalJump; }
    // The end of the last line of content: the cells past it are empty.
    [[nodiscard]] int contentEnd() const { return m_contentEnd; }

private:
    [[nodiscard]] float around(const std::vector<float> &measure, int boundary, int pitch) const;
    [[nodiscard]] bool uniform(int line) const { return m_profile.spread[size_t(line)] <= m_uniformLimit; }

    const AxisProfile &m_profile;
    int m_length;
    float m_uniformLimit = 0;
    float m_contentSpread = 0; // the mean spread of the lines that are not of one colour
    std::vector<int> m_contentBefore; // lines of content in [0, i)
    std::vector<int> m_edgesBefore; // boundaries in [1, i) with an edge across them
    int m_contentEnd = 0;
    double m_typicalJump = 0;
};
