#pragma once

#include <QStringList>
#include <QtGlobal>

// The main window's state record: the cell and file positions, the dropped paths and the playing flag.
// Counters and indices are signed 16-bit values; arithmetic that would leave that range fails instead.
struct ViewerState
{
    qint16 PicNum = 0; // cell shown, 0-based
    qint16 MaxNum = 0; // cells of the current grid
    qint16 FileNum = 0; // index in FileList of the loaded file
    qint16 FileMax = 0; // number of paths in FileList
    QStringList FileList;
    bool Playing = false;
};
