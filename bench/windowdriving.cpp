/*
 * Stands in for the window system by sending drag, drop and posted events straight to widgets, and
 * by waiting until a window has really painted. A FileDrag must have its enter accepted before
 * drop() is called. A refused drag or drop, or a window that stays hidden, ends the run through
 * bench::fail.
 */
#include "windowdriving.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QPainter>
#include <QUrl>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace windowdriving {

PaintCounter::PaintCounter(QWidget *watched)
{
    watched->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_count;
    // Passes the event on, so the widget still paints. The count rises before that paint, but
    // showAndWait() reads it between calls of processEvents(), when the paint is over.
    return QObject::eventFilter(watched, event);
}

void showAndWait(QWidget *window)
{
    PaintCounter painted(window);
    window->show();
    const qint64 start = bench::nowNs();
    // The window handle is null until the native window exists, so it is tested before
    // isExposed().
    while (!(window->windowHandle() && window->windowHandle()->isExposed() && painted.count() > 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (bench::msSince(start) > 10000)
            bench::fail(u"the window was not shown within 10 s"_s);
    }
    window->removeEventFilter(&painted);
}

namespace {

constexpr Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

} // namespace

FileDrag::FileDrag(QWidget *target, const QStringList &paths)
    : m_target(target)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The events carry just a pointer to this data, which is why it is a member that lives from
    // the enter to the drop.
    m_data.setUrls(urls);
    QDragEnterEvent enter(m_target->rect().center(), Offered, &m_data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_target, &enter);
    if (!enter.isAccepted())
        bench::fail(u"the window refused the drag of %1"_s.arg(paths.join(u", "_s)));
}

void FileDrag::drop()
{
    QDropEvent drop(QPointF(m_target->rect().center()), Offered, &m_data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_target, &drop);
    if (!drop.isAccepted())
        bench::fail(u"the window did not take the drop"_s);
}

void deliverPosted()
{
    QCoreApplication::sendPostedEvents();
}

PictureWidget::PictureWidget(QImage picture)
    : m_picture(std::move(picture))
{
    resize(m_picture.size());
}

void PictureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

} // namespace windowdriving
