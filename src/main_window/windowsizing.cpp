#include "main_window/windowsizing.h"

#include "main_window/simplestatusbar.h"
#include "main_window/windowlayout.h"
#include "resources/twips.h"
#include "viewer/cellview.h"

#include <QGroupBox>
#include <QWindow>

namespace {

constexpr int StatusBarHeightTwips = 375;
constexpr QSize InitialClient {6525, 7260}; // twips

} // namespace

WindowSizing::WindowSizing(
    QWidget &window, QGroupBox &viewFrame, SimpleStatusBar &statusBar, CellView &cellView)
    : m_window(window)
    , m_viewFrame(viewFrame)
    , m_statusBar(statusBar)
    , m_cellView(cellView)
{ }

void WindowSizing::start()
{
    // The frame is not known before the window is shown: the minimum is applied by the first layout.
    const double tpp = twips::perPixel(m_window.logicalDpiX());
    m_askedSize = {twips::toPixels(InitialClient.width(), tpp), twips::toPixels(InitialClient.height(), tpp)};
    m_window.resize(m_askedSize);
}

void WindowSizing::resized(QSize size)
{
    if (size != m_sizeByMinimum)
        m_askedSize = size;
    layout();
}

void WindowSizing::frameMayHaveChanged()
{
    if (windowFrame() != m_frame)
        layout();
}

QSize WindowSizing::windowFrame() const
{
    const QWindow *handle = m_window.windowHandle();
    if (!handle)
        return {};
    const QMargins margins = handle->frameMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void WindowSizing::layout()
{
    if (m_window.isMinimized())
        return;
    const double tpp = twips::perPixel(m_window.logicalDpiX());
    const int tppx = twips::roundHalfEven(tpp);

    // The outer size includes the window manager's frame where there is one. Qt's minimum size is the
    // client's, so it is the outer minimum less the frame. It also keeps the system's own sizing at the
    // minimum; a size below it from elsewhere springs back.
    m_frame = windowFrame();
    m_sizeByMinimum = windowlayout::clientSizeWithMinimum(m_askedSize, m_frame, tpp);
    m_window.setMinimumSize(windowlayout::minimumClientPixels(m_frame, tpp));
    if (m_window.size() != m_sizeByMinimum) {
        m_window.resize(m_sizeByMinimum); // lays out again for the new size
        return;
    }

    const int outerWidth = m_window.width() + m_frame.width();
    m_viewFrame.resize(
        windowlayout::viewFrameSize(outerWidth * tpp, m_window.height(), m_viewFrame.y(), tppx));
    const int statusHeight = twips::toPixels(StatusBarHeightTwips, tpp);
    m_statusBar.setGeometry(0, m_window.height() - statusHeight, m_window.width(), statusHeight);
    centerPicture();
}

void WindowSizing::centerPicture()
{
    const double tppX = twips::perPixel(m_window.logicalDpiX());
    const double tppY = twips::perPixel(m_window.logicalDpiY());
    const QPointF position = windowlayout::centredPictureTwips(
        m_viewFrame.size(), m_cellView.innerSize(), twips::roundHalfEven(tppX), twips::roundHalfEven(tppY));
    m_cellView.placeCentred({twips::toPixels(position.x(), tppX), twips::toPixels(position.y(), tppY)});
}
