#include "viewer/cellview.h"

#include <cstdlib>

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include "viewer/cellzoom.h"

namespace {

constexpr int WheelNotch = 120; // eighths of a degree

// Whole notches out of what the wheel has turned so far; the rest stays for the next turn.
int takeNotches(int &rest, int delta)
{
    rest += delta;
    // Division truncates towards zero, so both directions behave alike: three turns of 50 add up
    // to 150, giving one notch and leaving 30; -150 gives -1 and leaves -30.
    const int notches = rest / WheelNotch;
    rest -= notches * WheelNotch;
    return notches;
}

} // namespace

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
    // event() moves the filter when the parent changes later, but it cannot see this first parent:
    // the override is not reached while the base class is being constructed.
    if (parent)
        parent->installEventFilter(this); // fitting follows the frame's size
    connect(&m_reducer, &CellReducer::ready, this, qOverload<>(&QWidget::update));
}

void CellView::setCell(const Cell &cell)
{
    const bool same = cell.source.cacheKey() == m_cell.source.cacheKey() && cell.rect == m_cell.rect;
    m_cell = cell;
    if (!same)
        m_reducer.forget(); // what was made or asked for of the cell before
    takeCellSize(); // a new size repaints the whole view, border and all
    requestReduced();
    // Another cell leaves the border as it was: only the inside is painted again.
    update(contentsRect());
    Q_EMIT cellChanged();
}

double CellView::zoomFactor() const
{
    // The fitted factor is not stored but worked out from the cell and the frame at each call, so
    // m_zoom still holds the chosen step while fitting.
    return m_fitting ? cellzoom::fitFactor(m_cell.size(), fitArea()) : m_zoom;
}

void CellView::zoomIn()
{
    // Starts from the factor in force, so a cell fitted at 0.4 goes to 1/2 and fitting ends.
    setZoom(cellzoom::zoomedIn(zoomFactor(), m_cell.size()), false);
}

void CellView::zoomOut()
{
    setZoom(cellzoom::zoomedOut(zoomFactor()), false);
}

void CellView::resetZoom()
{
    setZoom(1, false);
}

void CellView::setFitToFrame(bool fit)
{
    // Passing m_zoom on unchanged lets the view return to the earlier step when fitting is turned
    // off.
    setZoom(m_zoom, fit);
}

void CellView::setZoom(double factor, bool fitting)
{
    if (!hasCell())
        return;
    // Has to be read before the members change, as zoomFactor() depends on both of them.
    const double before = zoomFactor();
    m_zoom = factor;
    m_fitting = fitting;
    m_pan = cellzoom::zoomedPan(m_pan, before, zoomFactor());
    // requestReduced() asks for nothing at factors of 1 and above, so without this a reduction for
    // the old size would stay wanted.
    m_reducer.withdraw();
    takeCellSize();
    requestReduced();
    update();
    Q_EMIT zoomChanged();
}

bool CellView::takeCellSize()
{
    if (!hasCell())
        return false;
    const int border = 2 * frameWidth();
    // A 100 x 80 cell at 1/2 with a border of 2 takes 54 x 44.
    const QSize wanted = cellzoom::scaledSize(m_cell.size(), zoomFactor()) + QSize(border, border);
    if (wanted == size())
        return false;
    resize(wanted);
    return true;
}

void CellView::requestReduced()
{
    // The same size that paintEvent() passes to reduced(); another one would miss the picture made
    // here.
    if (hasCell() && cellzoom::smoothAt(zoomFactor()))
        m_reducer.request(m_cell, contentsRect().size());
}

QSize CellView::fitArea() const
{
    // Without a parent the size is empty, for which fitFactor() gives 1.
    return parentWidget() ? cellzoom::fitArea(parentWidget()->size(), frameWidth()) : QSize();
}

bool CellView::event(QEvent *event)
{
    // At ParentAboutToChange parentWidget() is still the old parent; at ParentChange it is already
    // the new one.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    else if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QFrame::event(event);
}

bool CellView::eventFilter(QObject *watched, QEvent *event)
{
    // takeCellSize() stands last because it resizes the view, which a resize of the frame may do
    // only while fitting.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_fitting && takeCellSize()) {
        m_reducer.withdraw();
        requestReduced();
        update();
        Q_EMIT zoomChanged();
    }
    return QFrame::eventFilter(watched, event);
}

void CellView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        const QRect inside = contentsRect();
        const bool empty = !hasCell() || m_cell.rect.isEmpty();
        if (empty || m_cell.source.hasAlphaChannel())
            painter.fillRect(inside, palette().window());
        const double factor = zoomFactor();
        if (empty) {
            // nothing to draw over the background
        } else if (factor == 1) {
            painter.drawImage(inside.topLeft(), m_cell.source, m_cell.rect);
        } else if (cellzoom::smoothAt(factor)) {
            if (const QImage reduced = m_reducer.reduced(m_cell, inside.size()); !reduced.isNull()) {
                painter.drawImage(inside.topLeft(), reduced);
            } else if (const QImage last = m_reducer.lastOf(m_cell); !last.isNull()) {
                // Until the cell is reduced to this size: the one picture made of it, stretched.
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(inside, last);
            } else {
                // Sampled, as enlarging does, and so from within the cell's rectangle only.
                painter.drawImage(inside, m_cell.source, m_cell.rect);
            }
        } else {
            // Without smooth transformation the painter samples the nearest pixel.
            painter.drawImage(inside, m_cell.source, m_cell.rect);
        }
    }
    if (!contentsRect().contains(event->rect()))
        QFrame::paintEvent(event); // the border
}

void CellView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QFrame::wheelEvent(event);
        return;
    }
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        // Zooming and stepping keep separate remainders, so part of a turn made with Ctrl never
        // counts towards the next cell.
        const int notches = takeNotches(m_zoomWheel, delta);
        for (int i = 0; i < std::abs(notches); ++i) {
            if (notches > 0)
                zoomIn();
            else
                zoomOut();
        }
        return;
    }
    // Turning the wheel towards the user (a negative delta) scrolls down: the next cell.
    if (const int notches = takeNotches(m_stepWheel, delta))
        Q_EMIT wheelStepped(-notches);
}

void CellView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hasCell()) {
        setFitToFrame(!m_fitting);
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void CellView::placeCentred(QPoint centred)
{
    m_centred = centred;
    // An empty move still clamps the pan to the present sizes and places the view, which a resize
    // alone does not do.
    panBy({});
}

bool CellView::pannable() const
{
    const QWidget *frame = parentWidget();
    return frame && hasCell() && (width() > frame->width() || height() > frame->height());
}

void CellView::panBy(QPoint delta)
{
    const QWidget *frame = parentWidget();
    // The clamped pan is what is stored, so pushing against an edge builds up nothing to undo.
    m_pan = frame ? cellzoom::clampedPan(m_pan + delta, m_centred, size(), frame->size()) : QPoint();
    move(m_centred + m_pan);
}

void CellView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pannable()) {
        m_dragFrom = event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void CellView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
        const QPoint at = event->globalPosition().toPoint();
        panBy(at - *m_dragFrom); // the cell follows the pointer
        // Moves on even when the pan was clamped, so the view follows at once when the pointer
        // turns back.
        m_dragFrom = at;
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void CellView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragFrom && event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void CellView::keyPressEvent(QKeyEvent *event)
{
    // An arrow brings more of the cell in sight on its side: the view moves the other way.
    QPoint delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {cellzoom::PanStep, 0};
        break;
    case Qt::Key_Right:
        delta = {-cellzoom::PanStep, 0};
        break;
    case Qt::Key_Up:
        delta = {0, cellzoom::PanStep};
        break;
    case Qt::Key_Down:
        delta = {0, -cellzoom::PanStep};
        break;
    default:
        break;
    }
    // Arrows may carry the keypad modifier, which must not count as a held key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!delta.isNull() && modifiers == Qt::NoModifier && pannable()) {
        panBy(delta);
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}
