#pragma once

#include "playback/imagelist.h"
#include "viewer/pictureclip.h"

class CellView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SimpleStatusBar;
class ThumbnailView;
class UpDown;

// Every control of the main window, under the names by which the rest of the program knows them.
// The window owns the widgets; the parts of the program that drive them hold a reference to this record.
struct SorvaneControls
{
    SimpleStatusBar *StatusBar1 = nullptr;
    QGroupBox *frmAllImage = nullptr;
    QGroupBox *Frame4 = nullptr;
    QGroupBox *Frame1 = nullptr;

    // In Frame1: stepping and playback.
    QGroupBox *Frame5 = nullptr;
    QLabel *labelFileNum = nullptr;
    QPushButton *BtnRESET = nullptr;
    QPushButton *koma = nullptr;
    QPushButton *BtnPRE = nullptr;
    QPushButton *BtnPreFile = nullptr;
    QPushButton *BtnNextFile = nullptr;
    UpDown *UpDownInterval = nullptr;
    QLineEdit *textInterval = nullptr;
    QPushButton *BtnNEXT = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLabel *labelPicNum = nullptr;
    QLabel *Label1 = nullptr;

    // In frmAllImage: the grid and the thumbnail.
    QPushButton *btnVersion = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *labelMaxNum = nullptr;
    UpDown *UpDownTate = nullptr;
    UpDown *UpDownYoko = nullptr;
    QLineEdit *TextYoko = nullptr;
    QLineEdit *TextTate = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    ThumbnailView *Image1 = nullptr;

    // In Frame4: the cell view.
    CellView *Picture1 = nullptr;

    // Without a face of their own.
    QTimer *Timer1 = nullptr;
    PictureClip PictureClip1;
    ImageList ImageList1;
};
