#include "files/dropballoon.h"

#include <QAccessible>
#include <QToolTip>

namespace {

constexpr int Margin = 4; // pixels kept free around the balloon and inside its border

} // namespace

DropBalloon::DropBalloon(QWidget *window)
    : QLabel(window)
{
    setObjectName(QStringLiteral("dropBalloon"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(Margin);
    setFrameShape(QFrame::Box);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(DisplayMs);
    connect(&m_expiry, &QTimer::timeout, this, &QWidget::hide);
}

void DropBalloon::showAt(const QWidget *anchor, const QString &text)
{
    setText(text);
    const QWidget *window = parentWidget();
    // No wider than the anchor's frame, so that the controls beside it stay in sight.
    const QWidget *frame = anchor->parentWidget() ? anchor->parentWidget() : window;
    const int room = qMin(frame->width(), window->width()) - 2 * Margin;
    const int wanted = fontMetrics().horizontalAdvance(text) + 2 * (Margin + frameWidth()) + 1;
    const int width = qMax(1, qMin(wanted, room));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();

    // Under the anchor, centred on it, kept inside the window; above it where there is no room below.
    const QRect at(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const int x = qBound(Margin, at.center().x() - width / 2, qMax(Margin, window->width() - Margin - width));
    int y = at.bottom() + 1 + Margin;
    if (y + height > window->height() - Margin)
        y = qMax(Margin, at.top() - Margin - height);
    setGeometry(x, y, width, height);

    raise();
    show();
    m_expiry.start();
    QAccessibleEvent alert(this, QAccessible::Alert); // read out at once, as a balloon would be
    QAccessible::updateAccessibility(&alert);
}
