#pragma once

#include <QPixmap>
#include <QProxyStyle>

// The application's style with one change: Fusion paints a group box's frame from a picture in Qt's
// resources, which it loads as a file of a format to be guessed, and that guess loads every image plugin
// on the machine at the window's first paint. This style paints the same frame from the same picture,
// compiled into the program from Qt's resources at build time (embeddedpictures.h), and draws it, at the
// window's first paint, in bands that the raster engine draws without its thread pool. Every other style, and
// everything else, is the base style's.
class FrameStyle : public QProxyStyle
{
public:
    FrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;

private:
    QPixmap m_groupBoxFrame; // null where the base style is not Fusion
    mutable bool m_banded = true; // until the first paint has ended
    mutable bool m_bandsEndScheduled = false;
};
