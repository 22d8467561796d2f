/*
 * Decides from the environment whether a window could be shown, before one is tried. The platforms
 * Qt would use are listed, and the first that may have a display ends the search with an empty
 * answer; the reason is put together once all have failed. Nothing is connected to, so an empty
 * answer is no promise.
 */
#include "app/displaycheck.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace displaycheck {

namespace {

bool hasX11(const QProcessEnvironment &environment)
{
    // A variable that is set but empty counts as missing.
    return !environment.value(u"DISPLAY"_s).isEmpty();
}

// Without WAYLAND_DISPLAY a Wayland client connects to the socket wayland-0 of the runtime folder.
bool hasWayland(const QProcessEnvironment &environment)
{
    if (!environment.value(u"WAYLAND_DISPLAY"_s).isEmpty()
        || !environment.value(u"WAYLAND_SOCKET"_s).isEmpty())
        return true;
    const QString runtime = environment.value(u"XDG_RUNTIME_DIR"_s);
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(u"wayland-0"_s));
}

} // namespace

QString missingDisplay(const QProcessEnvironment &environment)
{
    QStringList platforms;
    for (const QString &entry : environment.value(u"QT_QPA_PLATFORM"_s).split(u';', Qt::SkipEmptyParts)) {
        // For "wayland;xcb:opt" the names are wayland and xcb.
        const QString name = entry.section(u':', 0, 0).trimmed(); // "name:options"
        if (!name.isEmpty())
            platforms.append(name);
    }
    const bool chosen = !platforms.isEmpty();
    if (!chosen)
        platforms = {u"xcb"_s, u"wayland"_s};
    for (const QString &platform : std::as_const(platforms)) {
        // The prefix also takes in names such as wayland-egl. A platform of another name counts as
        // usable without a test.
        if (platform == u"xcb"_s                    ? hasX11(environment)
                : platform.startsWith(u"wayland"_s) ? hasWayland(environment)
                                                    : true)
            return {};
    }
    const QString why = chosen
        ? u"QT_QPA_PLATFORM=%1 names no display that is there"_s.arg(environment.value(u"QT_QPA_PLATFORM"_s))
        : u"neither DISPLAY nor WAYLAND_DISPLAY is set"_s;
    return u"the window needs a display and there is none (%1); --export needs no display."_s.arg(why);
}

} // namespace displaycheck
