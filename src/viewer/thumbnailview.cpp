#include "viewer/thumbnailview.h"

#include <QPainter>

ThumbnailView::ThumbnailView(QWidget *parent)
    : QWidget(parent)
{ }

void ThumbnailView::setPicture(const QImage &picture)
{
    m_picture = picture;
    prepare();
    update();
}

void ThumbnailView::resizeEvent(QResizeEvent *)
{
    prepare();
}

void ThumbnailView::prepare()
{
    const QSize box = size() * devicePixelRatioF();
    if (m_picture.isNull() || box.isEmpty()) {
        m_shown = {};
        return;
    }
    // A large picture is first sampled down to a few times the box, so that the smooth pass that follows
    // reads a small picture instead of every pixel of the whole one.
    QImage source = m_picture;
    const QSize coarse = box * 4;
    if (source.width() > coarse.width() * 2 || source.height() > coarse.height() * 2)
        source = source.scaled(coarse, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_shown = QPixmap::fromImage(source.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_shown.setDevicePixelRatio(devicePixelRatioF());
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_shown);
}
