#include "viewer/thumbnailview.h"

#include <QPainter>

ThumbnailView::ThumbnailView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the stretched picture covers the whole box
}

void ThumbnailView::setPicture(const QImage &picture)
{
    m_picture = picture;
    prepare();
    update();
}

void ThumbnailView::resizeEvent(QResizeEvent *)
{
    // The first show brings the size the picture was stretched to already.
    if (size() * devicePixelRatioF() != m_shownFor)
        prepare();
}

void ThumbnailView::prepare()
{
    const QSize box = size() * devicePixelRatioF();
    m_shownFor = box;
    if (m_picture.isNull() || box.isEmpty()) {
        m_shown = {};
        return;
    }
    // A large picture is first sampled down to twice the box, so that the smooth pass that follows reads
    // a small picture instead of every pixel of the whole one.
    QImage source = m_picture;
    const QSize coarse = box * 2;
    if (source.width() > coarse.width() || source.height() > coarse.height())
        source =
            source.scaled(coarse.boundedTo(source.size()), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Qt reduces 24-bit pixels, the held opaque format, by sampling them: they are averaged at 32 bits.
    if (source.format() == QImage::Format_RGB888)
        source.convertTo(QImage::Format_RGB32);
    m_shown = QPixmap::fromImage(source.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_shown.setDevicePixelRatio(devicePixelRatioF());
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_shown.isNull() || m_shown.hasAlphaChannel())
        painter.fillRect(rect(), palette().window());
    if (!m_shown.isNull())
        painter.drawPixmap(0, 0, m_shown);
}
