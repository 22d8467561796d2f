#include "resources/picturebutton.h"

#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance of a colour, as the contrast ratio uses it.
double luminance(const QColor &colour)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr int FocusRingWidth = 2; // pixels

// The palette's highlight, darkened (on a dark face lightened) until it stands out 7:1 from the face.
QColor focusRingColour(const QPalette &palette)
{
    constexpr double Wanted = 7.0;
    const QColor face = palette.color(QPalette::Button);
    const bool lightFace = luminance(face) > 0.18; // the luminance from which black contrasts more than white
    QColor ring = palette.color(QPalette::Highlight);
    for (int step = 0; step < 16 && contrast(ring, face) < Wanted; ++step)
        ring = lightFace ? ring.darker(125) : ring.lighter(125);
    return contrast(ring, face) < Wanted ? palette.color(QPalette::ButtonText) : ring;
}

} // namespace

PictureButton::PictureButton(QWidget *parent)
    : QPushButton(parent)
{ }

void PictureButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    // As the styles do, the mark shows once the keyboard has moved the focus, not after a click.
    const QStyle::State keyboardFocus = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    if ((option.state & keyboardFocus) != keyboardFocus)
        return;
    QPainter painter(this);
    const QColor colour = focusRingColour(palette());
    const QRect box = rect();
    const int w = FocusRingWidth;
    painter.fillRect(box.left(), box.top(), box.width(), w, colour);
    painter.fillRect(box.left(), box.bottom() - w + 1, box.width(), w, colour);
    painter.fillRect(box.left(), box.top() + w, w, box.height() - 2 * w, colour);
    painter.fillRect(box.right() - w + 1, box.top() + w, w, box.height() - 2 * w, colour);
}
