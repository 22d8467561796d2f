/*
 * Turns the state record, the picture and the two grid texts into the cell on show, and reports it
 * in signals. A cut starts in split(), which chooses the frames or the cutter as the source of
 * cells; takeCut() then fits the cell index to the new count, and showCurrentCell() emits the cell
 * and counters. The step intents pass through the queue and end in the same showCurrentCell().
 * Previews emit these signals too but leave the record and the m_shown members alone, so
 * withdrawPreview() can repeat what they hold.
 */
#include "viewer/viewermodel.h"

#include "intents/intentqueue.h"
#include "viewer/countreading.h"

#include <utility>

namespace {

QString counter(int current, int total)
{
    return QString::number(current) % u'/' % QString::number(total);
}

} // namespace

ViewerModel::ViewerModel(IntentQueue &intents, QObject *parent)
    : QObject(parent)
    , m_intents(intents)
{ }

void ViewerModel::setPicture(const QImage &picture)
{
    // The cutter does not get the picture here but in split(), so until then it still cuts cells
    // from the one before.
    m_picture = picture;
    Q_EMIT pictureChanged(m_picture);
}

std::optional<CellGrid> ViewerModel::nextCut() const
{
    return gridOfTexts(m_columnsText, m_rowsText);
}

void ViewerModel::setFramesAsCells(bool on)
{
    m_framesAsCells = on;
    Q_EMIT framesAsCellsChanged(on);
}

FileCells ViewerModel::cells() const
{
    // The flag dates from the last cut, and setFrames() may have removed the frames since; the
    // cutter answers then.
    return m_showsFrames && m_frames ? FileCells(*m_frames) : FileCells(m_clip);
}

void ViewerModel::setShowsFrames(bool shown)
{
    if (std::exchange(m_showsFrames, shown) != shown)
        Q_EMIT framesShownChanged(shown);
}

// The frames are counted as cells are: the reader reads no more than fit a cell index.
bool ViewerModel::framesApply() const
{
    // 32767 is the largest qint16, so the cast in takeFrames() keeps the count. A single frame is
    // left to the grid.
    return m_framesAsCells && m_frames && m_frames->size() >= 2 && m_frames->size() <= 32767;
}

bool ViewerModel::takeFrames()
{
    // Set before the cut is taken, because showCurrentCell() picks its source by this flag.
    setShowsFrames(true);
    return takeCut(qint16(m_frames->size()));
}

bool ViewerModel::takeCut(qint16 cells)
{
    m_state.MaxNum = cells;
    m_shownCellCount = QString::number(m_state.MaxNum);
    Q_EMIT cellCountChanged(m_shownCellCount);
    // With 8 new cells, index 5 stays and index 10 goes back to 0.
    if (m_state.PicNum >= m_state.MaxNum)
        m_state.PicNum = 0;
    if (!showCurrentCell())
        return false;
    Q_EMIT cut();
    return true;
}

bool ViewerModel::split()
{
    // The list is taken with its first readable file: before that there is no picture to cut, whatever
    // the boxes say, and the window keeps its start-up captions.
    if (m_state.FileMax == 0)
        return false;
    if (framesApply())
        return takeFrames();
    setShowsFrames(false);
    m_clip.setPicture(m_picture);
    const std::optional<qint16> columns = readCount(m_columnsText);
    if (!columns)
        return false;
    const std::optional<qint16> rows = readCount(m_rowsText);
    if (!rows)
        return false;
    // The product is checked before the cutter takes the counts, so that it keeps the grid MaxNum counts.
    const std::optional<qint16> cells = multiplyCounts(*columns, *rows);
    // 200 x 200 is 40000, too many for a qint16: setGrid() is then not called.
    if (!cells || !m_clip.setGrid(*columns, *rows))
        return false;
    return takeCut(*cells);
}

bool ViewerModel::showCurrentCell()
{
    const std::optional<Cell> cell = cells().cell(m_state.PicNum);
    if (!cell)
        return false;
    m_shownCell = *cell;
    m_shownCellCounter = counter(m_state.PicNum + 1, m_state.MaxNum);
    m_shownFileCounter = counter(m_state.FileNum + 1, m_state.FileMax);
    Q_EMIT cellShown(m_shownCell);
    Q_EMIT countersChanged(m_shownCellCounter, m_shownFileCounter);
    return true;
}

void ViewerModel::nextCell()
{
    m_intents.post(
        [this] {
            // The record is read when the intent runs, which may be after a file it waited for has
            // changed the grid.
            if (m_state.MaxNum < 1)
                return; // no grid has been cut yet
            const int next = m_state.PicNum + 1;
            m_state.PicNum = next >= m_state.MaxNum ? 0 : qint16(next);
            showCurrentCell();
        },
        {Foreseen::Kind::NextCell, {}});
}

void ViewerModel::previousCell()
{
    m_intents.post(
        [this] {
            if (m_state.MaxNum < 1)
                return;
            const int previous = m_state.PicNum - 1;
            // Of 16 cells, index 0 gives -1 and wraps to 15.
            m_state.PicNum = previous < 0 ? qint16(m_state.MaxNum - 1) : qint16(previous);
            showCurrentCell();
        },
        {Foreseen::Kind::PreviousCell, {}});
}

void ViewerModel::showPreview(const QImage &cell, qint16 fileNum, qint16 fileMax)
{
    if (const std::optional<CellGrid> grid = nextCut())
        showPreviewCell(cell, {*grid, 0}, fileNum, fileMax, true);
}

void ViewerModel::showPreviewCell(
    const QImage &cell, cellforesight::Target at, qint16 fileNum, qint16 fileMax, bool recut)
{
    showPreviewCell(Cell {cell, cell.rect()}, at, fileNum, fileMax, recut);
}

void ViewerModel::showPreviewCell(
    const Cell &cell, cellforesight::Target at, qint16 fileNum, qint16 fileMax, bool recut)
{
    const int cells = int(at.grid.columns) * int(at.grid.rows);
    // The signals come in the order a real cut sends them: count, cell, counters, then cut.
    if (recut)
        Q_EMIT cellCountChanged(QString::number(cells));
    Q_EMIT cellShown(cell);
    Q_EMIT countersChanged(counter(at.cell + 1, cells), counter(fileNum + 1, fileMax));
    if (recut)
        Q_EMIT cut();
}

void ViewerModel::showPreviewPicture(const QImage &picture)
{
    Q_EMIT pictureChanged(picture);
}

void ViewerModel::withdrawPreview()
{
    Q_EMIT pictureChanged(m_picture);
    Q_EMIT cellCountChanged(m_shownCellCount);
    Q_EMIT cellShown(m_shownCell);
    Q_EMIT countersChanged(m_shownCellCounter, m_shownFileCounter);
    // The source is null until a first cell has been shown; only the starting captions are
    // restored then.
    if (!m_shownCell.source.isNull())
        Q_EMIT cut();
}
