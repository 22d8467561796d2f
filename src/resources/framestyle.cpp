#include "resources/framestyle.h"

#include "resources/resourcepictures.h"

#include <QGroupBox>
#include <QStyleOption>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;

namespace {

// Fusion's own measure: the space above a group box's frame beyond its title.
constexpr int GroupBoxTopMargin = 3;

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
    qDrawBorderPixmap(
        painter, option->rect.adjusted(0, topMargin, 0, 0), QMargins(6, 6, 6, 6), m_groupBoxFrame);
}
