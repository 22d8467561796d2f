#pragma once

#include "playback/imagelist.h"

class CellView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SimpleStatusBar;
class ThumbnailView;
class UpDown;

// The controls of the main window, each placed in twips as the window's form lays them out and known by its
// objectName, which is the name tests and screen readers know it by. The window owns them.
struct WindowControls
{
    // Makes every control in `window` at the screen's twips per pixel, with the keyboard focus order.
    [[nodiscard]] static WindowControls create(QWidget &window, double twipsPerPixel);

    SimpleStatusBar *statusBar = nullptr;
    QGroupBox *settingsFrame = nullptr;
    QGroupBox *viewFrame = nullptr;
    QGroupBox *controlsFrame = nullptr;

    // In the controls frame: stepping and playback.
    QGroupBox *fileCounterFrame = nullptr;
    QLabel *fileCounter = nullptr;
    QPushButton *resetButton = nullptr;
    QPushButton *playButton = nullptr;
    QPushButton *previousCellButton = nullptr;
    QPushButton *previousFileButton = nullptr;
    QPushButton *nextFileButton = nullptr;
    UpDown *intervalSpinner = nullptr;
    QLineEdit *intervalBox = nullptr;
    QPushButton *nextCellButton = nullptr;
    QGroupBox *cellCounterFrame = nullptr;
    QLabel *cellCounter = nullptr;
    QLabel *secondsLabel = nullptr;

    // In the settings frame: the grid and the thumbnail.
    QPushButton *versionButton = nullptr;
    QGroupBox *cellCountFrame = nullptr;
    QLabel *cellCount = nullptr;
    UpDown *columnsSpinner = nullptr;
    UpDown *rowsSpinner = nullptr;
    QLineEdit *rowsBox = nullptr;
    QLineEdit *columnsBox = nullptr;
    QLabel *rowsLabel = nullptr;
    QLabel *columnsLabel = nullptr;
    ThumbnailView *thumbnail = nullptr;

    // In the view frame.
    CellView *cellView = nullptr;

    ImageList playFaces; // the play/stop button's faces ("ImageList1")
};
