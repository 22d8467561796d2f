#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

// An X server of the benchmark's own (Xvfb, no window manager) on which programs are started side by side
// with their peers, and a connection to it that is told of every top-level window mapped and of every
// drawing into one (the X DAMAGE extension), and can read what a window shows.
class XServer
{
public:
    // Whether Xvfb is installed.
    [[nodiscard]] static bool available();

    // Starts the server on a free display and connects to it; stops the benchmark when it cannot.
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // The environment a program started on this server gets: its display, Qt on its xcb platform, no
    // D-Bus session bus.
    [[nodiscard]] QProcessEnvironment environment() const;

    // Reads the notices of windows mapped and unmapped so far; the top-level windows now mapped.
    [[nodiscard]] const QList<std::uint32_t> &mappedWindows();
    // Whether a window has been mapped or drawn into since the last call.
    [[nodiscard]] bool takeDrawn();
    // Waits at most `ms` for the server to tell of a window mapped, unmapped or drawn into.
    void waitForNotice(int ms);

    // What the window shows, as 32-bit 0xffRRGGBB pixels; a null picture when the window is gone.
    // `asked` receives the time on bench::nowNs() just before the picture was asked for: the server
    // handles the request after that, and its answer takes the longer to come the larger the window.
    [[nodiscard]] QImage grab(std::uint32_t window, qint64 *asked = nullptr);

private:
    void readNotices();
    void watchDrawing(std::uint32_t window);

    QTemporaryDir m_runtime;
    QProcess m_server;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_damageNotify = 0; // the event the DAMAGE extension tells a drawing with
    QList<std::uint32_t> m_mapped;
    bool m_drawn = false;
};
