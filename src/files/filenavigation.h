#pragma once

#include "files/filestepper.h"

class CellViewer;
struct SorvaneControls;
struct ViewerState;

// The current file among the dropped paths: the first readable one after a drop or a reset, and the
// steps forward and back of the two file buttons and of playback.
class FileNavigation
{
public:
    FileNavigation(SorvaneControls &controls, ViewerState &state, CellViewer &viewer);

    // Replaces the file list with the dropped paths and shows the first readable one.
    void takeDrop(const QStringList &paths);

    void FirstFile();
    bool NextFile();
    bool PreFile();

    void nextFileClicked();
    void previousFileClicked();
    void resetClicked() { FirstFile(); }

private:
    PictureLoader::Status load(const QString &path);
    void showPath();

    SorvaneControls &m_controls;
    ViewerState &m_state;
    CellViewer &m_viewer;
    FileStepper m_stepper;
};
