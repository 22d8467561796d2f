/*
 * Drives the real main window from tests: shows it, finds its controls by object name, sends it
 * drag events and reads back what it paints. A drop goes through dropFiles() to dropData(), which
 * sends the three drag events and then waits in settle(), since the window goes on reading files
 * after the drop returns. A window or control that cannot be had ends the program with qFatal, so
 * callers need no null checks.
 */
#include "windowtesting.h"

#include "main_window/simplestatusbar.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include "main_window/exportdialogs.h"
#include <QDir>
#include <QDropEvent>
#include <QFile>

#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace windowtesting {

std::unique_ptr<MainWindow> showWindow()
{
    return showWindow(nullptr);
}

std::unique_ptr<MainWindow> showWindow(std::unique_ptr<ExportDialogs> dialogs)
{
    auto window = std::make_unique<MainWindow>(std::move(dialogs));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not exposed");
    return window;
}

ThumbnailView *thumbnail(const QWidget &window)
{
    return control<ThumbnailView>(window, "Image1");
}

CellView *cellView(const QWidget &window)
{
    return control<CellView>(window, "Picture1");
}

SimpleStatusBar *statusBar(const QWidget &window)
{
    return control<SimpleStatusBar>(window, "StatusBar1");
}

QTimer *timer(const QWidget &window)
{
    auto *found = window.findChild<QTimer *>(QStringLiteral("Timer1"));
    if (!found)
        qFatal("no timer named Timer1");
    return found;
}

DropAnswer dragAndDrop(QWidget *target, QMimeData *data, Qt::DropActions offered)
{
    // Deleted when this returns, so the caller must not touch the data afterwards.
    const std::unique_ptr<QMimeData> owned(data);
    const QPoint centre = target->rect().center();
    // An event can carry a drop action its target did not accept, so a refusal is read from
    // isAccepted() first.
    const auto answer = [](const QDropEvent &event) {
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    };
    DropAnswer said;
    QDragEnterEvent enter(centre, offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    said.entered = answer(enter);
    QDragMoveEvent move(centre + QPoint(1, 1), offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    said.moved = answer(move);
    // Sent even where entering was refused, so that each answer is the target's own.
    QDropEvent drop(QPointF(centre), offered, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    said.dropped = answer(drop);
    return said;
}

bool settle(const QWidget &window, int timeoutMs)
{
    const auto *main = qobject_cast<const MainWindow *>(&window);
    if (!main)
        qFatal("settle() needs the main window");
    if (main->isIdle())
        return true;
    // Looked at every millisecond, so that a drop read in a few milliseconds costs no more.
    const QDeadlineTimer deadline(timeoutMs);
    // Without its events, WaitForMoreEvents could sleep past the deadline.
    QTimer look; // wakes the wait below
    look.setTimerType(Qt::PreciseTimer);
    look.start(1);
    while (!main->isIdle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return main->isIdle();
}

Qt::DropAction dropData(QWidget *target, QMimeData *data)
{
    const Qt::DropAction entered =
        dragAndDrop(target, data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction).entered;
    // qFail records the failure but does not return from here, so the caller still gets the
    // answer.
    if (!settle(*target->window()))
        QTest::qFail("the window did not settle after the drop", __FILE__, __LINE__);
    return entered;
}

QMimeData *fileUrls(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

Qt::DropAction dropFiles(QWidget *target, const QStringList &paths)
{
    return dropData(target, fileUrls(paths));
}

QStringList shownPaths(const ViewerState &state)
{
    QStringList paths;
    for (const ListedFile &file : state.FileList)
        paths.append(file.shownPath);
    return paths;
}

QColor shownColour(const MainWindow &window)
{
    const Cell &cell = cellView(window)->cell();
    // With no cell shown the colour is invalid, so a background pixel cannot pass for a cell.
    if (cell.rect.isEmpty())
        return {};
    // What the view paints, read back from the widget itself.
    const QImage painted = cellView(window)->grab().toImage();
    // A flat cell has one colour, so its centre speaks for it, clear of the edges.
    return painted.pixelColor(painted.rect().center());
}

} // namespace windowtesting
