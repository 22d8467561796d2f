#include "resources/framestyle.h"

#include "resources/resourcepictures.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <qdrawutil.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Fusion's own measure: the space above a group box's frame beyond its title.
constexpr int GroupBoxTopMargin = 3;
// Rows of pixels of a band of a frame: few enough that, with the gaps the children leave in each row, the
// raster engine draws it on the painting thread.
constexpr int MaxRowsOnThisThread = 16;

} // namespace

FrameStyle::FrameStyle()
{
    if (baseStyle()->name() != u"fusion"_s)
        return;
    m_groupBoxFrame = QPixmap::fromImage(resourcepictures::image(u"fusion_groupbox"_s));
}

void FrameStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element != PE_FrameGroupBox || m_groupBoxFrame.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // As Fusion draws it: below the title, or close to the top where there is none to make room for.
    int topMargin = GroupBoxTopMargin;
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty()) {
        topMargin += qMax(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
            option->fontMetrics.height());
    }
    const QRect target = option->rect.adjusted(0, topMargin, 0, 0);
    // Qt's raster engine hands a stretched picture that covers more than 95 spans (runs of pixels in a
    // row, between the children the frame is clipped around) to its thread pool in parts, which would start
    // the pool's threads at the window's first paint. Drawn in clipped bands of a few rows, the frame is the
    // same pixel for pixel (where the density is a whole number, so that the bands' edges fall between
    // rows), and it is drawn on this thread.
    // Only the window's first paint is drawn so: drawn in bands on every paint, the frames cost more than
    // a cell, and the pool's threads, once started, cost nothing more.
    const qreal density = painter->device()->devicePixelRatio();
    const int bandRows = m_banded && density == std::floor(density) ? int(MaxRowsOnThisThread / density) : 0;
    if (bandRows >= 1 && !m_bandsEndScheduled) {
        m_bandsEndScheduled = true;
        QTimer::singleShot(0, this, [this] { m_banded = false; }); // once the paint under way has ended
    }
    if (bandRows < 1 || target.height() <= bandRows) {
        qDrawBorderPixmap(painter, target, QMargins(6, 6, 6, 6), m_groupBoxFrame);
        return;
    }
    for (int top = target.top(); top <= target.bottom(); top += bandRows) {
        painter->save();
        painter->setClipRect(QRect(target.left(), top, target.width(), bandRows), Qt::IntersectClip);
        qDrawBorderPixmap(painter, target, QMargins(6, 6, 6, 6), m_groupBoxFrame);
        painter->restore();
    }
}
