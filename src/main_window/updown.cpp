/*
 * Keeps one integer within its bounds. A click, an arrow key, a new range and a call from the
 * owner all end in setValue(), which clamps the value, sets the arrows to match and announces the
 * change. A request that clamping turns back into the present value, such as a step up at the
 * maximum, stays silent.
 */
#include "main_window/updown.h"

#include <QKeyEvent>
#include <QToolButton>

UpDown::UpDown(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::TabFocus);
    for (QToolButton *arrow : {m_up, m_down}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    m_up->setAccessibleName(QStringLiteral("増やす"));
    m_down->setAccessibleName(QStringLiteral("減らす"));
    connect(m_up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::stepDown);
    updateArrows();
}

void UpDown::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = qMax(minimum, maximum);
    // The value held may lie outside the new bounds: 50 in a range of 1 to 20 becomes 20, and is
    // announced.
    setValue(m_value);
    // setValue() returns early when the value still fits, though the new bounds alone may change
    // which arrows work.
    updateArrows();
}

void UpDown::setSpokenName(const QString &counted)
{
    setAccessibleName(counted);
    m_up->setAccessibleName(counted + QStringLiteral("を増やす"));
    m_down->setAccessibleName(counted + QStringLiteral("を減らす"));
}

bool UpDown::arrowTakes(int step, int value) const
{
    return isEnabled() && (step > 0 ? value < m_maximum : value > m_minimum);
}

int UpDown::stepOf(const QWidget *control) const
{
    if (control == m_up)
        return 1;
    return control == m_down ? -1 : 0;
}

bool UpDown::isRepeating() const
{
    return m_up->isDown() || m_down->isDown();
}

void UpDown::setValue(int value)
{
    value = clamped(value);
    if (value == m_value)
        return;
    m_value = value;
    updateArrows();
    Q_EMIT valueChanged(m_value);
}

void UpDown::resizeEvent(QResizeEvent *)
{
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    // The lower arrow gets the odd pixel: a height of 21 gives 10 and 11.
    m_down->setGeometry(0, upper, width(), height() - upper);
}

void UpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        stepUp();
    else if (event->key() == Qt::Key_Down)
        stepDown();
    else
        QWidget::keyPressEvent(event);
}

void UpDown::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        updateArrows();
    QWidget::changeEvent(event);
}

void UpDown::updateArrows()
{
    m_up->setEnabled(arrowTakes(1, m_value));
    m_down->setEnabled(arrowTakes(-1, m_value));
}
