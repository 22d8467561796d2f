#include "files/heldstepcells.h"

#include "intents/intentqueue.h"
#include "viewer/viewermodel.h"

HeldStepCells::HeldStepCells(
    ViewerModel &viewer, IntentQueue &intents, PictureSource &source, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_intents(intents)
    , m_source(source)
{
    connect(&m_intents, &IntentQueue::queued, this, &HeldStepCells::follow);
}

std::function<void(int, cellforesight::Target, const QImage &)> HeldStepCells::arrival()
{
    m_reading = 0;
    return [this, search = ++m_search](int index, cellforesight::Target at, const QImage &cell) {
        arrived(search, index, at, cell);
    };
}

void HeldStepCells::begin(quint64 reading, int index, CellGrid grid, qint16 fileMax)
{
    m_reading = reading;
    m_index = index;
    m_fileMax = fileMax;
    m_shown = m_wanted = {grid, 0};
    follow(); // the intents held since the reading began
}

void HeldStepCells::follow()
{
    if (m_reading == 0)
        return;
    const std::optional<cellforesight::Target> target = cellforesight::follow(
        {m_viewer.columnsText(), m_viewer.rowsText(), m_viewer.state().Playing}, m_intents.foreseen());
    if (!target || *target == m_wanted)
        return;
    m_wanted = *target;
    if (!(*target == m_shown))
        m_source.askCell(m_reading, m_index, *target);
}

void HeldStepCells::arrived(quint64 search, int index, cellforesight::Target at, const QImage &cell)
{
    if (search != m_search || m_reading == 0 || index != m_index || !(at == m_wanted))
        return;
    const bool recut = !(at.grid == m_shown.grid);
    m_shown = at;
    m_viewer.showPreviewCell(cell, at, qint16(index), m_fileMax, recut);
}
