/*
 * Turns keys, the wheel and the cell view's context menu into clicks on the window's buttons, zoom
 * calls on the view and longer jobs: copying, saving and detecting the grid. A job takes what it
 * needs by value on the window's thread, runs through runAside() and reports back on that thread.
 * updateActions() decides which menu entries can be used, from the cell, the intent queue, the
 * boxes and the flags of running jobs. The save methods and the detection call it again before
 * they start, and m_exporting and m_detecting keep a second job of their kind out meanwhile.
 */
#include "main_window/viewactions.h"

#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include "background/backgroundwork.h"
#include "detection/griddetection.h"
#include "export/animationwriter.h"
#include "export/cellexport.h"
#include "export/exportfolder.h"
#include "files/dropballoon.h"
#include "intents/intentqueue.h"
#include "main_window/exportmessages.h"
#include "main_window/runaside.h"
#include "main_window/systemexportdialogs.h"
#include "playback/intervalreading.h"
#include "playback/playbackmodel.h"
#include "viewer/cellview.h"
#include "viewer/viewermodel.h"

using namespace Qt::StringLiterals;

namespace {

// The three failure texts are the first line of an error message; the reason follows on a second
// line.
const QString CellNotSaved = u"画像を保存できませんでした｡"_s;
const QString CellsNotSaved = u"全ての画像を保存できませんでした｡"_s;
const QString AnimationNotSaved = u"ｱﾆﾒｰｼｮﾝを保存できませんでした｡"_s;
const QString CellTooLargeToCopy = u"画像が大きすぎるためｺﾋﾟｰできません｡"_s;
const QString GridUnsure = u"分割数を判定できませんでした｡分割数はそのままです｡"_s;
const QString CellFormats = u"PNG､JPEG､WebP"_s;

} // namespace

ViewActions::ViewActions(const ViewControls &controls, ViewerModel &viewer, PlaybackModel &playback,
    IntentQueue &intents, BackgroundWork &work, std::unique_ptr<ExportDialogs> dialogs, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_viewer(viewer)
    , m_playback(playback)
    , m_intents(intents)
    , m_work(work)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<SystemExportDialogs>())
{
    setObjectName(u"viewActions"_s);
    // The keys and the menu come before the connections and the first updateActions(), which uses
    // the menu's actions without checking that they exist.
    createButtonKeys();
    createMenu();
    CellView *view = m_controls.cellView;
    connect(view, &CellView::cellChanged, this, &ViewActions::updateActions);
    connect(view, &CellView::zoomChanged, this, &ViewActions::updateActions);
    connect(&m_intents, &IntentQueue::idleChanged, this, &ViewActions::updateActions);
    connect(view, &CellView::wheelStepped, this, [this](int notches) {
        // The sign gives the direction and the size the number of clicks: 3 presses the next-cell
        // button three times, -2 the previous-cell button twice. Going through the buttons keeps
        // the wheel under the same enabled state as the mouse.
        QPushButton *button = notches > 0 ? m_controls.nextCell : m_controls.previousCell;
        for (int i = 0; i < std::abs(notches); ++i)
            button->click();
    });
    updateActions();
}

ViewActions::~ViewActions() = default;

void ViewActions::createButtonKeys()
{
    // Keys a one-line box has no use for, so that they work with the focus in a box as well (Ctrl+Home,
    // which a box would take for the start of its text, is taken from it below). A click does nothing on a
    // disabled button.
    const auto press = [this](const QKeySequence &key, QPushButton *button, bool repeats) {
        // eventFilter() looks keys up in this list, so a key left out of it could be kept by a box
        // that has the focus.
        m_buttonKeys.append(key);
        auto *action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setAutoRepeat(repeats);
        action->setData(QVariant::fromValue<QObject *>(button)); // what the key stands for
        connect(action, &QAction::triggered, button, &QPushButton::click);
        m_controls.window->addAction(action);
    };
    press(QKeySequence(Qt::Key_PageDown), m_controls.nextCell, true);
    press(QKeySequence(Qt::Key_PageUp), m_controls.previousCell, true);
    press(QKeySequence(Qt::CTRL | Qt::Key_PageDown), m_controls.nextFile, true);
    press(QKeySequence(Qt::CTRL | Qt::Key_PageUp), m_controls.previousFile, true);
    press(QKeySequence(Qt::CTRL | Qt::Key_Home), m_controls.firstFile, false);
    // Without repeat, since each click toggles playback: holding the key would start and stop it
    // over and over. F11 below is a toggle too.
    press(QKeySequence(Qt::CTRL | Qt::Key_P), m_controls.play, false);

    auto *fullScreen = new QAction(this);
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    fullScreen->setShortcutContext(Qt::WindowShortcut);
    fullScreen->setAutoRepeat(false);
    connect(fullScreen, &QAction::triggered, this, &ViewActions::toggleFullScreen);
    m_controls.window->addAction(fullScreen);

    // A box would claim Ctrl+Home as the start of its "document"; in one line Home does the same. Ctrl+C
    // is the box's only while it has text selected.
    for (QLineEdit *box : {m_controls.columnsBox, m_controls.rowsBox, m_controls.intervalBox})
        box->installEventFilter(this);
}

bool ViewActions::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends this event to the focused widget before it tries shortcuts, and a widget that
    // accepts it gets the key as ordinary typing. Returning true with the event ignored means the
    // box never sees the offer, so the shortcut fires. With text selected in the box, Ctrl+C
    // passes through and remains the box's own.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *box = qobject_cast<QLineEdit *>(watched);
        // A box copies its selected text; with none selected Ctrl+C copies the cell.
        const bool copiesNoText = key->matches(QKeySequence::Copy) && box && !box->hasSelectedText();
        if (copiesNoText || m_buttonKeys.contains(QKeySequence(key->keyCombination()))) {
            event->ignore(); // not the box's: the window's shortcut takes the key
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Makes one entry that serves both the menu and the keyboard. m_menu must exist by then, and the
// order of the calls is the order of the entries. The caller sets the shortcut on the action
// returned.
QAction *ViewActions::addAction(const QString &name, const QString &text, const std::function<void()> &run)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, run);
    m_controls.window->addAction(action); // its keys work anywhere in the window
    m_menu->addAction(action);
    return action;
}

void ViewActions::createMenu()
{
    CellView *view = m_controls.cellView;
    m_menu = new QMenu(view);
    m_menu->setObjectName(u"cellMenu"_s);
    m_copy = addAction(u"actionCopy"_s, u"画像をｺﾋﾟｰ"_s, [this] { copyCell(); });
    m_copy->setShortcut(QKeySequence::Copy);
    m_save = addAction(u"actionSave"_s, u"画像を保存..."_s, [this] { saveCell(); });
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveEvery = addAction(u"actionSaveEvery"_s, u"全ての画像を保存..."_s, [this] { saveEveryCell(); });
    m_saveEvery->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_saveAnimation =
        addAction(u"actionSaveAnimation"_s, u"ｱﾆﾒｰｼｮﾝとして保存..."_s, [this] { saveAnimation(); });
    m_menu->addSeparator();
    m_detect = addAction(u"actionDetectGrid"_s, u"分割数を検出"_s, [this] { detectGrid(); });
    m_detect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_menu->addSeparator();
    m_zoomIn = addAction(u"actionZoomIn"_s, u"拡大"_s, [view] { view->zoomIn(); });
    // On layouts where plus is the shifted equals key, Ctrl+= zooms in without Shift.
    m_zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOut = addAction(u"actionZoomOut"_s, u"縮小"_s, [view] { view->zoomOut(); });
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomReset = addAction(u"actionZoomReset"_s, u"等倍"_s, [view] { view->resetZoom(); });
    m_zoomReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // The function reads m_fit when the entry is triggered, after the assignment here has been
    // made. Qt has switched the tick by then, so isChecked() is the new choice.
    m_fit = addAction(
        u"actionFit"_s, u"ﾌﾚｰﾑに合わせる"_s, [this, view] { view->setFitToFrame(m_fit->isChecked()); });
    m_fit->setCheckable(true);

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
        updateActions();
        m_menu->popup(view->mapToGlobal(at));
    });
    connect(m_menu, &QMenu::aboutToShow, this, &ViewActions::updateActions);
}

// Can be called at any time and as often as needed, since it works everything out from the present
// state. Disabling an action also silences its shortcut, so the menu and the keys follow the same
// rules.
void ViewActions::updateActions()
{
    const bool hasCell = m_controls.cellView->hasCell();
    // Copying needs only a cell on show, so it stays possible while a file is read or a save runs.
    m_copy->setEnabled(hasCell);
    // While a file is read the cell shown may be a first look at it, and the picture the one before.
    const bool settled = hasCell && m_intents.isIdle();
    for (QAction *action : {m_save, m_saveEvery, m_saveAnimation})
        action->setEnabled(settled && !m_exporting);
    // The boxes take no input during playback: neither does the detection that writes them.
    const bool boxesTakeInput = m_controls.columnsBox->isEnabled() && m_controls.rowsBox->isEnabled();
    m_detect->setEnabled(settled && boxesTakeInput && !m_detecting);
    for (QAction *action : {m_zoomIn, m_zoomOut, m_zoomReset, m_fit})
        action->setEnabled(hasCell);
    // The view holds whether it fits to the frame; the tick merely follows it, and the blocked
    // signals keep this from being reported as a change.
    const QSignalBlocker quiet(m_fit);
    m_fit->setChecked(m_controls.cellView->fitsToFrame());
}

// The condition updateActions() sets for the save entries, worked out afresh without touching the
// actions.
bool ViewActions::canSave() const
{
    return m_controls.cellView->hasCell() && m_intents.isIdle() && !m_exporting;
}

int ViewActions::intervalMs() const
{
    return intervalreading::timerInterval(m_controls.intervalBox->text(), m_playback.intervalMs());
}

// Only the last suffix is dropped: "walk.v2.png" gives "walk.v2". Without a current file the name
// is empty, and the saves of all cells and of an animation then suggest "cell".
QString ViewActions::currentBaseName() const
{
    const ViewerState &state = m_viewer.state();
    if (state.FileNum < 0 || state.FileNum >= state.FileList.size())
        return {};
    return QFileInfo(state.FileList.at(state.FileNum).shownPath).completeBaseName();
}

// The folder a save dialog is offered first: that of the current file, or the home folder when
// FileNum points outside the list, as it does for an empty one.
QString ViewActions::currentFolder() const
{
    const ViewerState &state = m_viewer.state();
    if (state.FileNum < 0 || state.FileNum >= state.FileList.size())
        return QDir::homePath();
    return QFileInfo(state.FileList.at(state.FileNum).shownPath).absolutePath();
}

void ViewActions::copyCell()
{
    if (!m_controls.cellView->hasCell())
        return;
    const Cell cell = m_controls.cellView->cell();
    // One side is widened before multiplying, as the product can exceed an int: 50000 by 50000 is
    // 2,500,000,000, above the limit of 2,147,483,647.
    if (qint64(cell.rect.width()) * cell.rect.height() > MaxCopiedPixels) {
        m_controls.balloon->showAt(m_controls.balloonAnchor, CellTooLargeToCopy);
        return;
    }
    // The clipboard gets the PNG made here, so that no program that pastes waits for the window to make
    // one. The last copy asked for is the one that lands.
    const quint64 copy = ++m_lastCopy;
    // Both cutting the image out of the cell and encoding it happen in the job, off the window's
    // thread.
    runAside<QByteArray>(
        m_work, BackgroundWork::Kind::Helper, this,
        [cell] { return CellExport::encode(cell.toImage(), CellExport::Format::Png).data; },
        [this, copy](const QByteArray &png) {
            // Two copies asked for in quick succession are numbered 1 and 2. If 1 ends once 2 has
            // been asked for, it no longer matches m_lastCopy and is dropped, whichever ends
            // first. An empty result leaves the clipboard as it was.
            if (copy != m_lastCopy || png.isEmpty())
                return;
            auto *data = new QMimeData;
            data->setData(u"image/png"_s, png);
            // The clipboard takes ownership of the data, so it is not deleted here.
            QGuiApplication::clipboard()->setMimeData(data);
            Q_EMIT copied();
        });
}

void ViewActions::saveCell()
{
    // The state may have changed since the entry was last updated, so it is refreshed before it is
    // relied on.
    updateActions();
    if (!m_save->isEnabled())
        return;
    // Taken before the dialog opens: the cell saved is the one shown when the save was asked for,
    // whatever is on show when the dialog closes.
    const Cell cell = m_controls.cellView->cell();
    const ViewerState &state = m_viewer.state();
    const QString suggested = QDir(currentFolder())
                                  .filePath(CellExport::numberedName(currentBaseName(), state.PicNum,
                                      state.MaxNum, CellExport::Format::Png));
    const QString path = m_dialogs->cellFile(m_controls.window, suggested);
    if (path.isEmpty())
        return;
    // The suffix of the chosen name decides the format. A missing or unknown one ends the save
    // with a message, before any job starts.
    const std::optional<CellExport::Format> format = CellExport::formatNamed(QFileInfo(path).suffix());
    if (!format) {
        m_dialogs->showError(
            m_controls.window, CellNotSaved % u'\n' % exportmessages::unknownSuffix(path, CellFormats));
        return;
    }
    runExport(
        [cell, path, format = *format](const std::atomic_bool &cancelled) {
            // The one file written is the very path chosen in the dialog, so an existing file
            // there may be replaced.
            return CellExport::saveCell(cell.toImage(), path, format, Overwrite::Replace, &cancelled);
        },
        CellNotSaved, exportmessages::savedCell);
}

void ViewActions::saveEveryCell()
{
    updateActions();
    if (!m_saveEvery->isEnabled())
        return;
    const QString baseName = currentBaseName();
    const QString suggested =
        QDir(currentFolder()).filePath((baseName.isEmpty() ? u"cell"_s : baseName) + u".png"_s);
    const QString path = m_dialogs->cellFiles(m_controls.window, suggested);
    if (path.isEmpty())
        return;
    // The chosen path serves as a pattern: "out/walk.png" gives the folder "out" as an absolute
    // path, the name "walk" and the format of "png".
    const QFileInfo chosen(path);
    const std::optional<CellExport::Format> format = CellExport::formatNamed(chosen.suffix());
    if (!format) {
        m_dialogs->showError(
            m_controls.window, CellsNotSaved % u'\n' % exportmessages::unknownSuffix(path, CellFormats));
        return;
    }
    // The cells shown: the grid they were cut in, which the boxes may no longer hold, or the frames.
    runExport(
        [cells = m_viewer.cells(), folder = chosen.absolutePath(), name = chosen.completeBaseName(),
            format = *format](const std::atomic_bool &cancelled) {
            const ExportFolder opened(folder);
            // Here one chosen name stands for a whole set of files, which the user did not pick
            // one by one, so existing ones are refused instead of replaced.
            return CellExport::saveCells(cells, opened, name, format, Overwrite::Refuse, &cancelled);
        },
        CellsNotSaved, exportmessages::savedCells);
}

void ViewActions::saveAnimation()
{
    updateActions();
    if (!m_saveAnimation->isEnabled())
        return;
    const QString baseName = currentBaseName();
    const QString suggested =
        QDir(currentFolder()).filePath((baseName.isEmpty() ? u"cell"_s : baseName) + u".gif"_s);
    const QString path = m_dialogs->animationFile(m_controls.window, suggested);
    if (path.isEmpty())
        return;
    // Animations have formats of their own, so this asks AnimationWriter and not CellExport, and
    // the message names a different list.
    const std::optional<AnimationWriter::Format> format =
        AnimationWriter::formatNamed(QFileInfo(path).suffix());
    if (!format) {
        m_dialogs->showError(m_controls.window,
            AnimationNotSaved % u'\n' % exportmessages::unknownSuffix(path, u"GIF､WebP"_s));
        return;
    }
    // Taken once, so that the cells written and the delays read from them belong together. Frames
    // with delays of 100, 100 and 50 ms give that list while frame delays are on; in all other
    // cases the list holds the playback interval alone.
    const FileCells cells = m_viewer.cells();
    // Frames played at their own delays are written with them.
    const QList<int> delays =
        cells.isFrames() && m_playback.frameDelays() ? cells.delaysMs() : QList<int> {intervalMs()};
    runExport(
        [cells, delays, path, format = *format](const std::atomic_bool &cancelled) {
            return AnimationWriter::write(cells, delays, path, format, Overwrite::Replace, &cancelled);
        },
        AnimationNotSaved, exportmessages::savedAnimation);
}

// The common course of the three saves: it locks the save entries, runs `job` off the window's
// thread and tells the outcome on it. `failure` heads the error message, and `told` makes the
// balloon's text from the files written.
void ViewActions::runExport(std::function<ExportResult(const std::atomic_bool &)> job, const QString &failure,
    QString (*told)(const QStringList &files))
{
    m_exporting = true;
    updateActions();
    // A save is cancelled only when the window closes and the save cannot end in time; it then says so
    // itself, as the window is gone.
    const BackgroundWork::Flag cancelled = m_work.flag(BackgroundWork::Kind::Export);
    std::function<ExportResult()> save = [job = std::move(job), cancelled] {
        const ExportResult result = job(*cancelled);
        if (result.cancelled)
            std::fprintf(stderr, "sorvane: %s\n", result.error.toLocal8Bit().constData());
        return result;
    };
    runAside<ExportResult>(m_work, BackgroundWork::Kind::Export, this, std::move(save),
        [this, failure, told](const ExportResult &result) {
            // Cleared before the user is told, so that the save entries are usable again while the
            // message is up. exportFinished() comes last, after the message.
            m_exporting = false;
            updateActions();
            if (!result.ok())
                m_dialogs->showError(
                    m_controls.window, failure % u'\n' % exportmessages::japanese(result.error));
            else
                m_controls.balloon->showAt(m_controls.balloonAnchor, told(result.files));
            Q_EMIT exportFinished(result.ok());
        });
}

void ViewActions::detectGrid()
{
    updateActions();
    if (!m_detect->isEnabled())
        return;
    // Set before updateActions(), which then disables the entry until the guess is back.
    m_detecting = true;
    updateActions();
    // The copy shares its pixels with the viewer's picture and has the same cache key. That key
    // later tells whether the viewer still holds the picture the guess was made from.
    const QImage picture = m_viewer.picture();
    // The leading :: calls the free function of the detection; the bare name would mean this
    // method.
    runAside<GridGuess>(
        m_work, BackgroundWork::Kind::Helper, this, [picture] { return ::detectGrid(picture); },
        [this, key = picture.cacheKey()](const GridGuess &guess) {
            // Must be cleared before the intent below runs: the intent asks whether m_detect is
            // enabled, and with the flag still set it would drop every guess.
            m_detecting = false;
            updateActions();
            // A guess about a file no longer shown, or given while another is read, or for boxes locked
            // meanwhile, is dropped.
            // The boxes are written as typing would write them: after any input that waits for a file.
            m_intents.post([this, key, guess] {
                const bool stillCurrent = m_viewer.picture().cacheKey() == key && m_detect->isEnabled();
                if (stillCurrent && guess.sure) {
                    // Each setText() is reported to the grid as an edit of its own, so for a guess
                    // of 4 by 3 the columns become 4 while the rows box still holds its former
                    // text.
                    m_controls.columnsBox->setText(QString::number(guess.columns));
                    m_controls.rowsBox->setText(QString::number(guess.rows));
                } else if (stillCurrent) {
                    m_controls.balloon->showAt(m_controls.balloonAnchor, GridUnsure);
                }
                // Emitted for an unsure or dropped guess too, with false, so that a listener hears
                // the end of the detection in those cases as well.
                Q_EMIT detectionFinished(stillCurrent && guess.sure);
            });
        });
}

void ViewActions::toggleFullScreen()
{
    QWidget *window = m_controls.window;
    // Flips the full-screen bit alone, so a maximized window is still marked maximized when it
    // leaves full screen.
    window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
}
