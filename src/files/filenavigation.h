#pragma once

#include "files/filestepper.h"

class CellViewer;
class DropBalloon;
struct SorvaneControls;
struct ViewerState;

// The current file among the dropped files: the first readable one after a drop or a reset, and the
// steps forward and back of the two file buttons and of playback.
class FileNavigation
{
public:
    FileNavigation(SorvaneControls &controls, ViewerState &state, CellViewer &viewer);

    // Shows the first readable one of the dropped files, which then replace the file list. A drop of which
    // no file can be taken changes nothing; a balloon at the thumbnail says so, and says when a drop had
    // more files than the list holds.
    void takeDrop(QList<ListedFile> files);

    void FirstFile();
    // A failed step leaves FileNum, and all that is shown, on the file that was current.
    bool NextFile();
    bool PreFile();

    void nextFileClicked();
    void previousFileClicked();
    void resetClicked() { FirstFile(); }

private:
    PictureLoader::Status load(const ListedFile &file);
    void take(qint16 index);
    void showPath();

    SorvaneControls &m_controls;
    ViewerState &m_state;
    CellViewer &m_viewer;
    FileStepper m_stepper;
    DropBalloon *m_balloon; // owned by the window
};
