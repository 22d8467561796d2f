// A second X client for the end-to-end tests, doing what the desktop does to the viewer:
//   x11helper screenshot FILE      saves the whole screen as a PNG
//   x11helper close WINDOW-ID      asks a window to close (WM_DELETE_WINDOW), as a title bar's close box does
//   x11helper drag [--move-only] X Y PATH...
//                                  shows a small drag source at X,Y; pressing the mouse on it and moving
//                                  starts a drag of the paths as a file manager's text/uri-list, offering
//                                  copy, move and link (or move only); prints "ready" once it is on screen
//                                  and the drop action when the drag is over ("copy", "none" or "other").
//                                  Told "move", it deletes the files, as a file manager moving them does.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

namespace {

class DragSource : public QWidget
{
public:
    DragSource(const QStringList &paths, Qt::DropActions offered)
        : m_paths(paths)
        , m_offered(offered)
    {
        setWindowTitle(QStringLiteral("drag source"));
        setWindowFlag(Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::darkGreen));
    }

protected:
    // The server sends the first Expose once the window is mapped: from then on the pointer finds it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_shown && windowHandle()->isExposed()) {
            m_shown = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
        return QWidget::eventFilter(watched, event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_started)
            return;
        m_started = true;
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : m_paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(m_offered);
        if (action == Qt::MoveAction) {
            for (const QString &path : m_paths)
                QFile::remove(path);
        }
        std::printf("%s\n",
            action == Qt::CopyAction         ? "copy"
                : action == Qt::IgnoreAction ? "none"
                                             : "other");
        std::fflush(stdout);
        // The target reads the data after the drop; stay a moment so that it never finds the source gone.
        QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
    }

private:
    QStringList m_paths;
    Qt::DropActions m_offered;
    bool m_shown = false;
    bool m_started = false;
};

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

int closeWindow(xcb_window_t window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    // A round trip, so that the server has handled the request before the connection goes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "close") == 0)
        return closeWindow(xcb_window_t(std::strtoul(argv[2], nullptr, 0)));

    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("screenshot"))
        return QGuiApplication::primaryScreen()->grabWindow(0).save(args.at(2), "PNG") ? 0 : 1;

    const bool moveOnly = args.size() >= 3 && args.at(2) == QLatin1String("--move-only");
    const qsizetype at = moveOnly ? 3 : 2; // index of X
    if (args.size() >= at + 3 && args.at(1) == QLatin1String("drag")) {
        DragSource source(args.mid(at + 2),
            moveOnly ? Qt::DropActions(Qt::MoveAction) : Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        source.setGeometry(args.at(at).toInt(), args.at(at + 1).toInt(), 60, 60);
        source.winId(); // the native window, to watch for its exposure before it is shown
        source.windowHandle()->installEventFilter(&source);
        source.show();
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); }); // never outlive a stuck test
        return QApplication::exec();
    }
    std::fprintf(
        stderr, "usage: x11helper screenshot FILE | close WINDOW-ID | drag [--move-only] X Y PATH...\n");
    return 2;
}
