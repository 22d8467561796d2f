#pragma once

#include "playback/imagelist.h"
#include "viewer/viewerstate.h"

#include <QWidget>

class BackgroundWork;
class CellView;
class DropBalloon;
class FileDropFilter;
class FileListModel;
class InputHold;
class GridModel;
class PlaybackModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SimpleStatusBar;
class ThreadedPictureSource;
class ThumbnailView;
class UpDown;
class ViewerModel;

// The main window "Sorvane": it owns every control and the models of the viewer, the grid, the file list
// and playback. It turns the controls' events into the models' intents and the models' signals into what
// the controls show, and it keeps the window at its minimum size, lets the view frame follow it and centres
// the cell view. Each control's objectName is the name by which tests and screen readers know it.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] const ViewerState &state() const;
    [[nodiscard]] PlaybackModel &playback() const { return *m_playback; }
    // The owner of everything done off the window's thread.
    [[nodiscard]] BackgroundWork &work() const { return *m_work; }
    // Whether every intent has reached the rules: nothing waits for a file being read.
    [[nodiscard]] bool isIdle() const;

    // What the command line hands over: a text typed into a box, which its rules take as they take
    // typing, and files, taken as a drop of them is.
    enum class TextBox { Columns, Rows, Interval };
    void typeIntoBox(TextBox box, const QString &text);
    void openFiles(const QList<ListedFile> &files);
    // The frames of animations as their cells, as the context menu's entry sets it.
    void showFramesAsCells(bool on);

    // Centres the cell view in the view frame at the current size of both.
    void centerPicture();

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
    void connectModels();
    void connectGridInputs();
    void connectPlayback();
    // Which controls take input follows from the models alone: whether a file has been taken, and
    // whether the grid boxes are locked.
    void updateEnabledControls();
    void takeLongList(const QByteArray &uriList);
    void layoutToSize();
    // The window manager's frame: the outer size less the client size, once the window manager has
    // framed the window (nothing before that, or without one).
    [[nodiscard]] QSize windowFrame() const;

    BackgroundWork *m_work = nullptr; // made first, let go of last
    ViewerModel *m_viewer = nullptr;
    GridModel *m_grid = nullptr;
    ThreadedPictureSource *m_source = nullptr;
    FileListModel *m_files = nullptr;
    PlaybackModel *m_playback = nullptr;
    InputHold *m_inputHold = nullptr;

    SimpleStatusBar *m_statusBar = nullptr;
    QGroupBox *m_settingsFrame = nullptr;
    QGroupBox *m_viewFrame = nullptr;
    QGroupBox *m_controlsFrame = nullptr;

    // In the controls frame: stepping and playback.
    QGroupBox *m_fileCounterFrame = nullptr;
    QLabel *m_fileCounter = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_previousCellButton = nullptr;
    QPushButton *m_previousFileButton = nullptr;
    QPushButton *m_nextFileButton = nullptr;
    UpDown *m_intervalSpinner = nullptr;
    QLineEdit *m_intervalBox = nullptr;
    QPushButton *m_nextCellButton = nullptr;
    QGroupBox *m_cellCounterFrame = nullptr;
    QLabel *m_cellCounter = nullptr;
    QLabel *m_secondsLabel = nullptr;

    // In the settings frame: the grid and the thumbnail.
    QPushButton *m_versionButton = nullptr;
    QGroupBox *m_cellCountFrame = nullptr;
    QLabel *m_cellCount = nullptr;
    UpDown *m_columnsSpinner = nullptr;
    UpDown *m_rowsSpinner = nullptr;
    QLineEdit *m_rowsBox = nullptr;
    QLineEdit *m_columnsBox = nullptr;
    QLabel *m_rowsLabel = nullptr;
    QLabel *m_columnsLabel = nullptr;
    ThumbnailView *m_thumbnail = nullptr;

    // In the view frame.
    CellView *m_cellView = nullptr;

    ImageList m_playFaces; // the play/stop button's faces ("ImageList1")
    FileDropFilter *m_drops = nullptr;
    DropBalloon *m_dropBalloon = nullptr;

    double m_testTwipsPerPixel = 0;
    // The client size the window was last given by anything but the minimum size, what the minimum made
    // of it, and the frame that was known then. Once the frame is known (or changes) the minimum is
    // applied again to the size asked for, not to the one an older frame made of it.
    QSize m_askedSize;
    QSize m_sizeByMinimum;
    QSize m_frame;
};
