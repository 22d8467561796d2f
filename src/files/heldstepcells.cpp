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

void HeldStepCells::handle(PictureSource::Handlers &handlers)
{
    m_reading = 0;
    const quint64 search = ++m_search;
    handlers.cell = [this, search](int index, cellforesight::Target at, const QImage &cell) {
        arrived(search, index, at, Cell {cell, cell.rect()}, false);
    };
    handlers.cellInPicture = [this, search](int index, cellforesight::Target at, const Cell &cell) {
        arrived(search, index, at, cell, true);
    };
}

void HeldStepCells::withdraw()
{
    end();
    m_viewer.withdrawPreview();
    letGo(); // once the view shows what the record holds
}

void HeldStepCells::letGo()
{
    if (!m_inPicture.isNull())
        m_source.release(std::exchange(m_inPicture, {}));
}

void HeldStepCells::begin(quint64 reading, int index, CellGrid grid, qint16 fileMax)
{
    m_reading = reading;
    m_index = index;
    m_fileMax = fileMax;
    m_shown = m_wanted = {grid, 0};
    letGo(); // of a reading whose first cell showed before this one's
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

void HeldStepCells::arrived(
    quint64 search, int index, cellforesight::Target at, const Cell &cell, bool inPicture)
{
    // The cell shown comes again from the whole picture's lines, the same pixels, while a cell the
    // intents go to may still be on its way.
    if (search != m_search || m_reading == 0 || index != m_index
        || !(at == m_wanted || (inPicture && at == m_shown)))
        return;
    const bool recut = !(at.grid == m_shown.grid);
    m_shown = at;
    QImage shownBefore = std::exchange(m_inPicture, inPicture ? cell.source : QImage());
    m_viewer.showPreviewCell(cell, at, qint16(index), m_fileMax, recut);
    if (!shownBefore.isNull())
        m_source.release(std::move(shownBefore));
}
