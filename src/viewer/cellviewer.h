#pragma once

#include <functional>

struct SorvaneControls;
struct ViewerState;

// Cutting the thumbnail's picture into the grid of the two count boxes, showing one cell with the two
// counters, and stepping between the cells of the grid.
class CellViewer
{
public:
    CellViewer(SorvaneControls &controls, ViewerState &state, std::function<void()> centerPicture);

    // Cuts the picture held by the thumbnail into columns x rows cells, recounts them, shows the current
    // cell (the first one when the current index no longer exists) and centres the view. False when the
    // counts cannot be read or their product leaves 16 bits; the grid, the counters, the cell index and the
    // cell on screen then stay as they were, so that no cell outside the cutter's grid is ever asked for.
    bool SplitImage();

    // Shows cell PicNum and rewrites both counters. False when the cutter has no such cell.
    bool ShowPic();

    // One cell forward or back, wrapping around within the grid.
    void nextCell();
    void previousCell();

private:
    SorvaneControls &m_controls;
    ViewerState &m_state;
    std::function<void()> m_centerPicture;
};
