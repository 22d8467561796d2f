#pragma once

#include "gridpicture.h"
#include "main_window/mainwindow.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class CellView;
class QMimeData;
class QTimer;
class SimpleStatusBar;
class ThumbnailView;

// How an entry of the file list reads in a failed comparison.
inline char *toString(const ListedFile &file)
{
    return QTest::toString(file.shownPath);
}

// Helpers for tests that drive the real main window on the offscreen platform.
namespace windowtesting {

// A shown main window, ready for input.
std::unique_ptr<MainWindow> showWindow();
// The same with its save dialogs answered by `dialogs`.
std::unique_ptr<MainWindow> showWindow(std::unique_ptr<ExportDialogs> dialogs);

template<typename Widget>
Widget *control(const QWidget &window, const char *name)
{
    auto *widget = window.findChild<Widget *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control named %s", name);
    return widget;
}

// The controls the tests reach most often.
ThumbnailView *thumbnail(const QWidget &window); // "Image1"
CellView *cellView(const QWidget &window); // "Picture1"
SimpleStatusBar *statusBar(const QWidget &window); // "StatusBar1"
QTimer *timer(const QWidget &window); // "Timer1", playback's timer

// The flat-coloured bursts of the grid pictures (gridpicture.h), which most window tests drop, and the
// files they are written to.
using gridpicture::burst;
using gridpicture::cellColour;
using gridpicture::save;
using gridpicture::writeFile;

// The drop actions a target answered when data was dragged in, moved over it and dropped there; each
// IgnoreAction where the target refused.
struct DropAnswer
{
    Qt::DropAction entered = Qt::IgnoreAction;
    Qt::DropAction moved = Qt::IgnoreAction;
    Qt::DropAction dropped = Qt::IgnoreAction;
};

// Drags the data (which it deletes) over `target` from a source offering the actions, and drops it there.
DropAnswer dragAndDrop(QWidget *target, QMimeData *data, Qt::DropActions offered);

// Handles events until every intent given to the window has reached its rules: files are read off the
// window's thread, and an intent that waits for one is applied once it has been read. False when that
// takes longer than `timeoutMs`.
[[nodiscard]] bool settle(const QWidget &window, int timeoutMs = 30000);

// Drags the paths over `target` as a file manager would (offering copy, move and link) and drops them
// there, and settles the window. Returns the drop action the target chose on drag-over.
Qt::DropAction dropFiles(QWidget *target, const QStringList &paths);
Qt::DropAction dropData(QWidget *target, QMimeData *data); // settles the window too
// The paths as a file manager's text/uri-list.
QMimeData *fileUrls(const QStringList &paths);

// The file list as the status bar shows its entries.
QStringList shownPaths(const ViewerState &state);

// The colour at the centre of the cell shown in the cell view.
QColor shownColour(const MainWindow &window);

} // namespace windowtesting
