/*
 * Builds widgets whose object name and pixel geometry are set by place(), through control(),
 * before each method adds its own text, picture and accessible name. Every frame shares one style,
 * made on first use. The parent passed in owns the widget returned.
 */
#include "resources/controlfactory.h"

#include "resources/framestyle.h"
#include "resources/picturebutton.h"
#include "resources/twips.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

void ControlFactory::place(QWidget *widget, const QString &name, const QRect &twips) const
{
    widget->setObjectName(name);
    // Left, top, width and height are rounded separately: at 15 twips per pixel, a left of 100 and
    // a width of 100 both give 7, so the right edge falls at 14, although 200 twips alone would
    // give 13.
    widget->setGeometry(twips::toPixels(twips, m_tpp));
}

namespace {

// One for the application, made with the first frame and let go of with the application.
FrameStyle *frameStyle()
{
    // The QPointer turns null once the application has deleted the style, so no dangling pointer
    // is returned.
    static QPointer<FrameStyle> style;
    if (!style) {
        style = new FrameStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

QGroupBox *ControlFactory::frame(
    QWidget *parent, const QString &name, const QRect &twips, const QString &caption)
{
    auto *frame = control<QGroupBox>(parent, name, twips);
    // setStyle takes no ownership, which is why the style has the application as its parent.
    frame->setStyle(frameStyle());
    frame->setTitle(caption);
    frame->setAccessibleName(caption);
    return frame;
}

QLabel *ControlFactory::label(QWidget *parent, const QString &name, const QRect &twips, const QString &text)
{
    auto *label = control<QLabel>(parent, name, twips);
    label->setText(text);
    // QLabel's default would show text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit *ControlFactory::textBox(QWidget *parent, const QString &name, const QRect &twips,
    const QString &text, const QString &toolTip, const QString &spokenName)
{
    auto *box = control<QLineEdit>(parent, name, twips);
    box->setText(text);
    box->setToolTip(toolTip);
    box->setAccessibleName(spokenName);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

QPushButton *ControlFactory::pictureButton(QWidget *parent, const QString &name, const QRect &twips,
    const QIcon &picture, QSize pictureSize, const QString &toolTip)
{
    auto *button = control<PictureButton>(parent, name, twips);
    button->setIcon(picture);
    button->setIconSize(pictureSize);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}
