#pragma once

#include "files/filestepper.h"
#include "viewer/pictureloader.h"
#include "viewer/viewerstate.h"

#include <QObject>

#include <functional>

class GridModel;
class ViewerModel;

// The file list's rules: the dropped files, and the current file among them. After a drop or a reset the
// first readable file is shown from its first cell; the file buttons and playback step forward and back,
// passing over files that are no pictures. Reads files through the picture loader, and no widget.
class FileListModel : public QObject
{
    Q_OBJECT

public:
    using Load = std::function<PictureLoader::Result(const QByteArray &nativePath)>;

    // `load` reads one file; tests hand in one of their own.
    FileListModel(ViewerModel &viewer, GridModel &grid, Load load = defaultLoad(), QObject *parent = nullptr);

    // Shows the first readable one of the dropped files, which then replace the list. A drop of which no
    // file can be taken changes nothing; a notice says so, and says when a drop had more files than the
    // list holds (the first ones are kept).
    void takeDrop(QList<ListedFile> files);

    // The first readable file of the list, shown from its first cell; the grid boxes unlock.
    void firstFile();
    // One step forward or back, loading the file but neither cutting nor showing it. A failed step leaves
    // FileNum, and all that is shown, on the file that was current.
    bool nextFile();
    bool previousFile();
    // The file buttons: a step that takes a file shows it from its first cell.
    void showNextFile();
    void showPreviousFile();

    // Whether a file has been taken since the start: from then on the step and file controls are usable.
    [[nodiscard]] bool hasFile() const { return m_hasFile; }

    static Load defaultLoad();

Q_SIGNALS:
    // The path of the file taken, for the status bar.
    void statusTextChanged(const QString &text);
    // The first file was taken.
    void hasFileChanged(bool hasFile);
    // A short notice about a drop, for a balloon at the thumbnail.
    void dropNotice(const QString &text);

private:
    PictureLoader::Status load(const ListedFile &file);
    void take(qint16 index);
    void showPath();

    ViewerModel &m_viewer;
    GridModel &m_grid;
    Load m_load;
    FileStepper m_stepper;
    bool m_hasFile = false;
};
