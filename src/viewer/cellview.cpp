#include "viewer/cellview.h"

#include <QPainter>

CellView::CellView(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::TabFocus);
    // The cell and the border cover the whole box; only a transparent cell needs the background under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette colours = palette();
    colours.setBrush(QPalette::Window, colours.brush(QPalette::Button)); // the menu bar's colour
    setPalette(colours);
}

void CellView::setCell(const Cell &cell)
{
    m_cell = cell;
    if (!cell.source.isNull()) {
        const int border = 2 * frameWidth();
        resize(cell.size() + QSize(border, border));
    }
    update();
}

void CellView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        const bool empty = m_cell.source.isNull() || m_cell.rect.isEmpty();
        if (empty || m_cell.source.hasAlphaChannel())
            painter.fillRect(contentsRect(), palette().window());
        if (!empty)
            painter.drawImage(contentsRect().topLeft(), m_cell.source, m_cell.rect);
    }
    QFrame::paintEvent(event); // the border
}
