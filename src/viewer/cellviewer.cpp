/*
 * Connects the count boxes, the cutter, the cell view and the counter labels through the indices
 * in ViewerState. SplitImage() sets the grid and the total that stepping wraps around; it and both
 * step methods then show the result through ShowPic().
 */
#include "viewer/cellviewer.h"

#include "main_window/sorvanecontrols.h"
#include "viewer/cellview.h"
#include "viewer/countreading.h"
#include "viewer/thumbnailview.h"
#include "viewer/viewerstate.h"

#include <QLabel>
#include <QLineEdit>

namespace {

QString counter(int current, int total)
{
    return QString::number(current) % u'/' % QString::number(total);
}

} // namespace

CellViewer::CellViewer(SorvaneControls &controls, ViewerState &state, std::function<void()> centerPicture)
    : m_controls(controls)
    , m_state(state)
    , m_centerPicture(std::move(centerPicture))
{ }

bool CellViewer::SplitImage()
{
    PictureClip &clip = m_controls.PictureClip1;
    clip.setPicture(m_controls.Image1->picture());
    const std::optional<qint16> columns = readCount(m_controls.TextTate->text());
    if (!columns)
        return false;
    const std::optional<qint16> rows = readCount(m_controls.TextYoko->text());
    if (!rows)
        return false;
    // The product is checked before the cutter takes the counts, so that it keeps the grid MaxNum counts.
    const std::optional<qint16> cells = multiplyCounts(*columns, *rows);
    if (!cells || !clip.setGrid(*columns, *rows))
        return false;

    // Written only once the cutter has taken the grid, so total and grid agree. Going from 12
    // cells to 4, index 11 becomes 0 while index 3 stays.
    m_state.MaxNum = *cells;
    m_controls.labelMaxNum->setText(QString::number(m_state.MaxNum));
    if (m_state.PicNum >= m_state.MaxNum)
        m_state.PicNum = 0;
    if (!ShowPic())
        return false;
    // Comes after ShowPic(), since setCell() may resize the view and the centre depends on its
    // size.
    m_centerPicture();
    return true;
}

bool CellViewer::ShowPic()
{
    const std::optional<Cell> cell = m_controls.PictureClip1.cell(m_state.PicNum);
    if (!cell)
        return false;
    m_controls.Picture1->setCell(*cell);
    // Indices count from 0, the labels from 1: index 0 of 12 reads 1/12.
    m_controls.labelPicNum->setText(counter(m_state.PicNum + 1, m_state.MaxNum));
    m_controls.labelFileNum->setText(counter(m_state.FileNum + 1, m_state.FileMax));
    return true;
}

void CellViewer::nextCell()
{
    const int next = m_state.PicNum + 1;
    // With 12 cells, index 11 goes to 0; previousCell() takes 0 back to 11.
    m_state.PicNum = next >= m_state.MaxNum ? 0 : qint16(next);
    ShowPic();
}

void CellViewer::previousCell()
{
    const int previous = m_state.PicNum - 1;
    m_state.PicNum = previous < 0 ? qint16(m_state.MaxNum - 1) : qint16(previous);
    ShowPic();
}
