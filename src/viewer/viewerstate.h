#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// One entry of the file list: the path's bytes as the file system names the file, which is what is opened,
// and the path as text for the status bar. A name that is no text in the locale's encoding still opens;
// only its text shows U+FFFD for the bytes it cannot show.
struct ListedFile
{
    QByteArray nativePath;
    QString shownPath;

    friend bool operator==(const ListedFile &, const ListedFile &) = default;
};

// The main window's state record: the cell and file positions, the dropped files and the playing flag.
// Counters and indices are signed 16-bit values; arithmetic that would leave that range fails instead.
struct ViewerState
{
    qint16 PicNum = 0; // cell shown, 0-based
    qint16 MaxNum = 0; // cells of the current grid
    qint16 FileNum = 0; // index in FileList of the loaded file
    qint16 FileMax = 0; // number of entries in FileList
    QList<ListedFile> FileList;
    bool Playing = false;
};
