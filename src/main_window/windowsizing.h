#pragma once

#include <QSize>

class CellView;
class QGroupBox;
class QWidget;
class SimpleStatusBar;

// The main window's size and what follows it: the window keeps its minimum outer size (the window manager's
// frame included, once there is one), the view frame follows the window's width and height, the status bar
// runs along the bottom, and the cell view sits centred in the view frame. All of it in twips, at the
// screen's twips per pixel.
class WindowSizing
{
public:
    WindowSizing(QWidget &window, QGroupBox &viewFrame, SimpleStatusBar &statusBar, CellView &cellView);

    // The window's size at the start, before the window manager has framed it.
    void start();
    // The window was resized: by anything but the minimum, that is the size asked for from then on.
    void resized(QSize size);
    // The window moved or was activated: the window manager frames it after it is first shown, and moves
    // it while doing so.
    void frameMayHaveChanged();
    // Applies the minimum to the size asked for and lays out the parts that follow the window.
    void layout();
    // Centres the cell view in the view frame at the current size of both.
    void centerPicture();

private:
    // The window manager's frame: the outer size less the client size, once the window manager has
    // framed the window (nothing before that, or without one).
    [[nodiscard]] QSize windowFrame() const;

    QWidget &m_window;
    QGroupBox &m_viewFrame;
    SimpleStatusBar &m_statusBar;
    CellView &m_cellView;
    // The client size the window was last given by anything but the minimum size, what the minimum made
    // of it, and the frame that was known then. Once the frame is known (or changes) the minimum is
    // applied again to the size asked for, not to the one an older frame made of it.
    QSize m_askedSize;
    QSize m_sizeByMinimum;
    QSize m_frame;
};
