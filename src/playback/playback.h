#pragma once

#include <QObject>

class CellViewer;
class FileNavigation;
class GridInputs;
struct SorvaneControls;
struct ViewerState;

// Timed playback: one cell per tick of Timer1, on into the next readable file after the last cell, and a
// stop after the last cell of the last readable file. Also the interval box and its spinner.
class Playback : public QObject
{
    Q_OBJECT

public:
    Playback(SorvaneControls &controls, ViewerState &state, CellViewer &viewer, GridInputs &grid,
        FileNavigation &files, QObject *parent = nullptr);

    // Starts or stops playback; the picture is re-cut with the counts in the boxes either way.
    void toggle();
    void tick();

private:
    void intervalChanged();
    void spinnerChanged(int tenths);
    void applyInterval();

    SorvaneControls &m_controls;
    ViewerState &m_state;
    CellViewer &m_viewer;
    GridInputs &m_grid;
    FileNavigation &m_files;
};
