#pragma once

#include "main_window/sorvanecontrols.h"
#include "viewer/viewerstate.h"

#include <QWidget>

#include <memory>

class CellViewer;
class FileDropFilter;
class FileNavigation;
class GridInputs;
class Playback;

// The main window "Sorvane": every control of the program, the state record, and the layout that keeps
// the window at its minimum size, lets the view frame follow it and centres the cell view.
class MainWindow : public QWidget, public SorvaneControls
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] const ViewerState &state() const { return m_state; }
    [[nodiscard]] Playback &playback() const { return *m_playback; }

    // Centres the cell view in the view frame at the current size of both.
    void CenterPicture();

    // The screen's twips per pixel, horizontally and vertically. Tests may set them to check the layout
    // at densities the test screen does not have; 0 goes back to the screen's own.
    [[nodiscard]] double twipsPerPixelX() const;
    [[nodiscard]] double twipsPerPixelY() const;
    void setTwipsPerPixelForTesting(double tpp) { m_testTwipsPerPixel = tpp; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void applyTabOrder();
    void layoutToSize();
    // The window manager's frame: the outer size less the client size, once the window manager has
    // framed the window (nothing before that, or without one).
    [[nodiscard]] QSize windowFrame() const;

    ViewerState m_state;
    std::unique_ptr<CellViewer> m_viewer;
    std::unique_ptr<FileNavigation> m_files;
    GridInputs *m_gridInputs = nullptr;
    Playback *m_playback = nullptr;
    FileDropFilter *m_drops = nullptr;
    double m_testTwipsPerPixel = 0;
    // The client size the window was last given by anything but the minimum size, what the minimum made
    // of it, and the frame that was known then. Once the frame is known (or changes) the minimum is
    // applied again to the size asked for, not to the one an older frame made of it.
    QSize m_askedSize;
    QSize m_sizeByMinimum;
    QSize m_frame;
};
