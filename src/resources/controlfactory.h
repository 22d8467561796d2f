#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QGroupBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;

// Creates the window's controls from their names and their geometry in twips (left, top, width, height),
// turned into pixels with the screen's twips per pixel.
class ControlFactory
{
public:
    explicit ControlFactory(double twipsPerPixel)
        : m_tpp(twipsPerPixel)
    { }

    template<typename Widget>
    Widget *control(QWidget *parent, const QString &name, const QRect &twips)
    {
        auto *widget = new Widget(parent);
        place(widget, name, twips);
        return widget;
    }

    // A frame with its caption, which is also its name for screen readers (they would otherwise read a
    // frame inside another by the outer one's caption).
    QGroupBox *frame(QWidget *parent, const QString &name, const QRect &twips, const QString &caption);
    QLabel *label(QWidget *parent, const QString &name, const QRect &twips, const QString &text);
    // A text box; spokenName says screen readers what it holds, the tool tip stays its description.
    QLineEdit *textBox(QWidget *parent, const QString &name, const QRect &twips, const QString &text,
        const QString &toolTip, const QString &spokenName);
    // A button that shows only its picture, centred, and marks the keyboard focus plainly. Its tool tip
    // also names it for screen readers.
    QPushButton *pictureButton(QWidget *parent, const QString &name, const QRect &twips, const QIcon &picture,
        QSize pictureSize, const QString &toolTip);

private:
    void place(QWidget *widget, const QString &name, const QRect &twips) const;

    double m_tpp;
};
