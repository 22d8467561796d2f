/*
 * Runs a private Xvfb and follows, over one xcb connection, which top-level windows are mapped and
 * whether anything was drawn. The constructor starts the server, selects the root's window events
 * and finds the DAMAGE extension's event number, in that order. From then on the public calls that
 * report windows or drawing go through readNotices, which empties the event queue into m_mapped
 * and m_drawn and asks for drawing notices on each new top-level window. Nothing is read in the
 * background, so both members are only as fresh as the last such call.
 */
#include "xserver.h"

#include "benchsupport.h"
#include "onscreen.h"

#include <QStandardPaths>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The DAMAGE extension's requests, sent by hand: its library's headers are not needed for two requests.
xcb_extension_t damageExtension {"DAMAGE", 0};

// The request is sent from the struct's own bytes, so its fields must follow the protocol's layout
// without gaps. xcb fills in the first four bytes (opcodes and length), which callers leave zero.
// A request without a reply is sent checked, which keeps its error out of the event queue; the
// returned sequence number is what the caller waits for or discards.
template<typename Request>
unsigned int sendDamageRequest(
    xcb_connection_t *connection, std::uint8_t opcode, bool withReply, Request &request)
{
    iovec parts[3]; // xcb uses the two before the request
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    const xcb_protocol_request_t header {1, &damageExtension, opcode, std::uint8_t(withReply ? 0 : 1)};
    return xcb_send_request(connection, withReply ? 0 : XCB_REQUEST_CHECKED, parts + 2, &header);
}

} // namespace

bool XServer::available()
{
    return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty();
}

XServer::XServer()
{
    if (!m_runtime.isValid())
        bench::fail(u"no temporary folder for the X server's clients"_s);
    // The server names the display it found free on its standard output.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setChildProcessModifier(onscreen::endWithTheBenchmark);
    m_server.start(u"Xvfb"_s,
        {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s,
            u"-noreset"_s});
    const qint64 start = bench::nowNs();
    while (!m_server.canReadLine() && bench::msSince(start) < 20000)
        m_server.waitForReadyRead(1000);
    // The line read is the bare number with its newline: "99" becomes the display ":99". It is
    // empty when the wait ran out.
    const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
    if (number.isEmpty())
        bench::fail(u"Xvfb did not start: %1"_s.arg(QString::fromLocal8Bit(m_server.readAllStandardError())));
    m_display = u':' + number;

    // xcb_connect returns a connection object even on failure, so the error has to be asked for.
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        bench::fail(u"no connection to the X server on %1"_s.arg(m_display));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    if (screen->root_depth != 24)
        bench::fail(u"the X server's screen is %1 bits deep, not 24"_s.arg(screen->root_depth));
    // Every window created and mapped on the root, i.e. every top-level window: there is no window manager
    // to reparent them.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);

    // This reply belongs to the connection's cache and must not be freed, unlike the replies freed
    // elsewhere here.
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &damageExtension);
    if (!damage || !damage->present)
        bench::fail(u"the X server has no DAMAGE extension"_s);
    m_damageNotify = damage->first_event;
    struct
    {
        std::uint8_t major, minor;
        std::uint16_t length;
        std::uint32_t clientMajor, clientMinor;
    } version {};
    version.clientMajor = 1;
    version.clientMinor = 1;
    // The extension expects a client to state its version before its other requests. The answer is
    // not looked at, only freed.
    std::free(xcb_wait_for_reply(m_connection, sendDamageRequest(m_connection, 0, true, version), nullptr));
}

void XServer::watchDrawing(std::uint32_t window)
{
    // Reported as rectangles: a notice for every drawing, with nothing to acknowledge.
    struct
    {
        std::uint8_t major, minor;
        std::uint16_t length;
        std::uint32_t damage, drawable;
        std::uint8_t level, pad[3];
    } create {};
    create.damage = xcb_generate_id(m_connection);
    create.drawable = window;
    create.level = 0; // XDamageReportRawRectangles
    // A window gone already is no failure: its error is dropped.
    xcb_discard_reply(m_connection, sendDamageRequest(m_connection, 1, false, create));
    // Reading events does not send buffered requests; without the flush this one could stay unsent
    // while waitForNotice sleeps.
    xcb_flush(m_connection);
}

XServer::~XServer()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished();
    }
}

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, m_display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
    // The folder is removed together with this object, so the programs started with it should have
    // ended by then.
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    return environment;
}

void XServer::readNotices()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        const std::uint8_t type = event->response_type & ~0x80;
        // The server assigns this number at run time, so it cannot be a case label below.
        if (type == m_damageNotify)
            m_drawn = true;
        switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == m_root)
                watchDrawing(created->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (mapped->event == m_root && !m_mapped.contains(mapped->window))
                m_mapped.append(mapped->window);
            // Mapping counts as drawing, since the window may have painted before its drawing
            // notices were set up.
            m_drawn = true;
            break;
        }
        case XCB_UNMAP_NOTIFY:
            m_mapped.removeAll(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            m_mapped.removeAll(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
        std::free(event);
    }
    // xcb_poll_for_event returns null for an empty queue and for a broken connection alike; only
    // this check tells them apart.
    if (xcb_connection_has_error(m_connection))
        bench::fail(u"the connection to the X server broke"_s);
}

// The reference is to the live list, which later calls that read notices change: copy it before
// making them in a loop over it.
const QList<std::uint32_t> &XServer::mappedWindows()
{
    readNotices();
    return m_mapped;
}

bool XServer::takeDrawn()
{
    readNotices();
    return std::exchange(m_drawn, false);
}

void XServer::waitForNotice(int ms)
{
    readNotices();
    pollfd descriptor {xcb_get_file_descriptor(m_connection), POLLIN, 0};
    // The result is not needed: after a timeout the reading below simply finds nothing new.
    poll(&descriptor, 1, ms);
    readNotices();
}

QImage XServer::grab(std::uint32_t window, qint64 *asked)
{
    // The size is asked for first because the server refuses an image reaching outside the window.
    // If the window goes or shrinks between the two requests, the second reply is null and so is
    // the picture.
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!geometry)
        return {};
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    if (asked)
        *asked = bench::nowNs();
    xcb_get_image_reply_t *image = xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(width),
            std::uint16_t(height), ~0u),
        nullptr);
    if (!image)
        return {};
    // A 24-bit screen holds a pixel in 32 bits, blue first: 0xXXRRGGBB as Qt's RGB32 reads it.
    if (xcb_get_image_data_length(image) < width * height * 4) {
        std::free(image);
        return {};
    }
    // The picture uses the reply's memory without copying it. The last copy of the QImage frees it
    // through the reply's own pointer, since the pixel data lies inside that block.
    return QImage(
        xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32, std::free, image);
}
