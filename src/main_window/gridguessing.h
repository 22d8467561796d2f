#pragma once

#include <QObject>

class BackgroundWork;
class FileListModel;
class GridModel;
class IntentQueue;
class QAction;
class QLineEdit;
class ViewActions;
class ViewerModel;

// The checkable entry of the cell view's context menu that guesses the grid of every file as it is shown
// (a drop, "Open with", a file button, the reset), for as long as the window is open; `--grid auto` ticks
// it. The guess runs off the window's thread and the intents given meanwhile wait for it, as they wait for
// a reading: a sure guess is written into the two boxes, whose own rules cut the picture again, before
// anything that came after the file's step. While playing, or while the boxes are locked, no guess is made.
class GridGuessing : public QObject
{
    Q_OBJECT

public:
    struct Boxes
    {
        QLineEdit *columns = nullptr;
        QLineEdit *rows = nullptr;
    };
    GridGuessing(ViewActions &actions, Boxes boxes, ViewerModel &viewer, GridModel &grid,
        FileListModel &files, IntentQueue &intents, BackgroundWork &work, QObject *parent = nullptr);

    void setOn(bool on);
    [[nodiscard]] bool isOn() const;
    // The next file shown was guessed already (the command line's first readable file, before the boxes
    // were written): it is not guessed again.
    void passOverNextFile() { m_passOver = true; }

Q_SIGNALS:
    // A guess for the file shown ended: whether it wrote the boxes.
    void guessed(bool written);

private:
    void guessShownFile();

    Boxes m_boxes;
    ViewerModel &m_viewer;
    GridModel &m_grid;
    IntentQueue &m_intents;
    BackgroundWork &m_work;
    QAction *m_toggle = nullptr;
    bool m_passOver = false;
};
