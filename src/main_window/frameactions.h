#pragma once

#include <QObject>

class FileListModel;
class IntentQueue;
class PlaybackModel;
class QAction;
class QWidget;
class ViewActions;
class ViewerModel;

// The cell view's context menu entries of animations and sheets: the frames of an animation as its cells,
// playback at the frames' own delays (both checkable), and the cells of the file shown saved as one
// picture of the grid, the reverse of a cut (see CellSheet).
class FrameActions : public QObject
{
    Q_OBJECT

public:
    FrameActions(QWidget *window, ViewActions &actions, ViewerModel &viewer, FileListModel &files,
        PlaybackModel &playback, IntentQueue &intents, QObject *parent = nullptr);

    void saveSheet();

private:
    void updateActions();

    QWidget *m_window;
    ViewActions &m_actions;
    ViewerModel &m_viewer;
    QAction *m_frames = nullptr;
    QAction *m_frameDelays = nullptr;
    QAction *m_sheet = nullptr;
};
