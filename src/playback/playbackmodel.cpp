#include "playback/playbackmodel.h"

#include "files/filelistmodel.h"
#include "intents/intentqueue.h"
#include "playback/intervalreading.h"
#include "viewer/gridmodel.h"
#include "viewer/viewermodel.h"

using namespace Qt::StringLiterals;

PlaybackModel::PlaybackModel(
    ViewerModel &viewer, GridModel &grid, FileListModel &files, IntentQueue &intents, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_grid(grid)
    , m_intents(intents)
    , m_files(files)
    , m_timer(this)
{
    m_timer.setObjectName(u"Timer1"_s);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackModel::tick);
}

bool PlaybackModel::isPlaying() const
{
    return m_viewer.state().Playing;
}

void PlaybackModel::toggle()
{
    m_intents.post([this] { startOrStop(); });
}

void PlaybackModel::startOrStop()
{
    ViewerState &state = m_viewer.state();
    // A grid that cannot be cut keeps the previous one; starting and stopping go on regardless.
    m_viewer.split();
    if (!state.Playing) {
        state.Playing = true;
        Q_EMIT playingChanged(true);
        m_grid.setLocked(true);
        applyInterval();
        m_timer.start();
    } else {
        m_timer.stop();
        state.Playing = false;
        Q_EMIT playingChanged(false);
        m_grid.setLocked(false);
    }
}

void PlaybackModel::tick()
{
    m_intents.postTick([this] { step(); });
}

void PlaybackModel::step()
{
    ViewerState &state = m_viewer.state();
    // The timer runs exactly while playing: a tick that waited behind a stop is no tick.
    if (!state.Playing)
        return;
    const int next = state.PicNum + 1; // below MaxNum before, so it fits
    if (next < state.MaxNum) {
        state.PicNum = qint16(next);
        m_viewer.showCurrentCell();
        if (m_frameDelays)
            applyInterval();
        return;
    }
    // The next file is read before anything changes.
    m_files.nextFile([this](bool taken) {
        ViewerState &state = m_viewer.state();
        state.PicNum = 0;
        if (taken) {
            m_viewer.split();
        } else {
            // The end of the list: stop on the first cell of the file still shown, with the cell index on
            // it even where the stop's split cannot cut the grid in the boxes.
            startOrStop();
        }
        m_viewer.showCurrentCell();
        if (m_frameDelays)
            applyInterval();
    });
}

// The cell shown stands for its frame's own time, where it has one and frame delays are on.
void PlaybackModel::applyInterval()
{
    m_boxIntervalMs = intervalreading::timerInterval(m_intervalText, m_boxIntervalMs);
    const std::optional<int> own =
        m_frameDelays ? m_viewer.cells().delayMs(m_viewer.state().PicNum) : std::nullopt;
    m_timer.setInterval(own.value_or(m_boxIntervalMs));
}

void PlaybackModel::setFrameDelays(bool on)
{
    m_intents.post([this, on] {
        m_frameDelays = on;
        Q_EMIT frameDelaysChanged(on);
        applyInterval();
    });
}

void PlaybackModel::intervalEdited(const QString &text)
{
    m_intervalText = text;
    if (const QString judged = intervalreading::boxText(text); judged != text) {
        Q_EMIT intervalTextChanged(judged);
        intervalEdited(judged); // the written "0.5" is an edit of its own, applied before this run goes on
    }
    applyInterval();
}

void PlaybackModel::spinnerChanged(int tenths)
{
    const QString text = intervalreading::spinnerText(tenths);
    Q_EMIT intervalTextChanged(text);
    intervalEdited(text);
}
