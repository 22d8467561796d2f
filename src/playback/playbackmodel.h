#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class FileListModel;
class GridModel;
class IntentQueue;
class ViewerModel;

// Timed playback: one cell per tick of its timer, on into the next readable file after the last cell of a
// picture, and a stop after the last cell of the last readable file; while it plays, the file list reads
// the next file ahead. Also the rules of the interval box and its spinner, which take effect at once. It
// drives the viewer, the grid and the file list through their models.
class PlaybackModel : public QObject
{
    Q_OBJECT

public:
    PlaybackModel(ViewerModel &viewer, GridModel &grid, FileListModel &files, IntentQueue &intents,
        QObject *parent = nullptr);

    [[nodiscard]] bool isPlaying() const;
    // Whether the timer ("Timer1") runs: its ticks come only then.
    [[nodiscard]] bool isTicking() const { return m_timer.isActive(); }
    // The interval the timer ticks at, or would once started, in milliseconds.
    [[nodiscard]] int intervalMs() const { return m_timer.interval(); }
    // No tick comes any more: the window closes. Playing or not is left as it is.
    void stop() { m_timer.stop(); }

    // Intents, in the viewer's queue. Starts or stops playback; the picture is re-cut with the counts in the
    // boxes either way.
    void toggle();
    // One step of playback: the next cell, or the first cell of the next readable file.
    void tick();

    // While on, the frames of an animation shown as cells are played at their own delays, each cell for
    // its frame's time, in place of the interval box's. Cells cut by the grid keep the box's interval.
    void setFrameDelays(bool on);
    [[nodiscard]] bool frameDelays() const { return m_frameDelays; }

    // The interval box's text has changed.
    void intervalEdited(const QString &text);
    // The spinner beside it has a new value, in tenths of a second.
    void spinnerChanged(int tenths);

Q_SIGNALS:
    void playingChanged(bool playing);
    void frameDelaysChanged(bool on);
    // The text the interval box must show. The model handles it as an edit of its own at once, nested in
    // the edit or spinner change that caused it; the window only shows it, without reporting it back.
    void intervalTextChanged(const QString &text);

private:
    void startOrStop();
    void step();
    void applyInterval();

    ViewerModel &m_viewer;
    GridModel &m_grid;
    IntentQueue &m_intents;
    FileListModel &m_files;
    QTimer m_timer;
    QString m_intervalText = QStringLiteral("0.5");
    int m_boxIntervalMs = 500; // the box's interval, which a frame's own delay may stand in for
    bool m_frameDelays = false;
};
