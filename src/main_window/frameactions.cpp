/*
 * Adds three entries to the view's context menu and keeps them in step with the models. The two
 * checkable ones pass their toggles to the file list and to playback, and take their ticks back
 * from those models' side, so a change made elsewhere shows here too. Saving a sheet takes the
 * cells and the grid as they are at that moment, asks for a path and hands the writing to
 * ViewActions::runExport().
 */
#include "main_window/frameactions.h"

#include "export/cellexport.h"
#include "export/cellsheet.h"
#include "files/filelistmodel.h"
#include "intents/intentqueue.h"
#include "main_window/exportdialogs.h"
#include "main_window/exportmessages.h"
#include "main_window/viewactions.h"
#include "playback/playbackmodel.h"
#include "viewer/viewermodel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

const QString FramesAsCells = u"ﾌﾚｰﾑをｺﾏとして表示"_s;
const QString FrameDelays = u"ﾌﾚｰﾑの間隔で再生"_s;
const QString SaveSheet = u"ｺﾏを1枚の画像として保存"_s;
// Built from SaveSheet, so it has to stay below it: constants of one file are initialised in the
// order they are written.
const QString SheetNotSaved = SaveSheet + u"できませんでした｡"_s;
const QString NoGrid = u"分割数の欄に使える分割数がありません｡"_s;

} // namespace

FrameActions::FrameActions(QWidget *window, ViewActions &actions, ViewerModel &viewer, FileListModel &files,
    PlaybackModel &playback, IntentQueue &intents, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_actions(actions)
    , m_viewer(viewer)
{
    QMenu *menu = m_actions.menu();
    menu->addSeparator();
    m_frames = menu->addAction(FramesAsCells);
    m_frames->setObjectName(u"actionFramesAsCells"_s);
    m_frames->setCheckable(true);
    // triggered() is not emitted by setChecked(), so the tick that comes back from the model is
    // not sent to it as a new request.
    connect(m_frames, &QAction::triggered, &files, &FileListModel::showFramesAsCells);
    connect(&m_viewer, &ViewerModel::framesAsCellsChanged, m_frames, &QAction::setChecked);
    m_frameDelays = menu->addAction(FrameDelays);
    m_frameDelays->setObjectName(u"actionFrameDelays"_s);
    m_frameDelays->setCheckable(true);
    connect(m_frameDelays, &QAction::triggered, &playback, &PlaybackModel::setFrameDelays);
    connect(&playback, &PlaybackModel::frameDelaysChanged, m_frameDelays, &QAction::setChecked);
    m_sheet = menu->addAction(SaveSheet);
    m_sheet->setObjectName(u"actionSaveSheet"_s);
    connect(m_sheet, &QAction::triggered, this, &FrameActions::saveSheet);
    connect(menu, &QMenu::aboutToShow, this, &FrameActions::updateActions);
    connect(&intents, &IntentQueue::idleChanged, this, &FrameActions::updateActions);
    connect(&m_actions, &ViewActions::exportFinished, this, &FrameActions::updateActions);
    updateActions();
}

void FrameActions::updateActions()
{
    m_sheet->setEnabled(m_actions.canSave());
}

void FrameActions::saveSheet()
{
    // Public, so it can be entered without the menu having opened: the enabled state is worked out
    // anew before it is relied on.
    updateActions();
    if (!m_sheet->isEnabled())
        return;
    const FileCells cells = m_viewer.cells();
    // The grid the cells were cut in, or for frames the boxes' grid, which cut none of them.
    std::optional<CellGrid> grid = m_viewer.nextCut();
    // A picture cut into 4 columns and 2 rows is saved as 4 by 2, even if the next cut would
    // differ. Only for frames can the grid still be empty below.
    if (!cells.isFrames())
        grid = CellGrid {cells.clip().columns(), cells.clip().rows()};
    const QString baseName = m_actions.currentBaseName();
    // A base name of "walk" suggests "walk_sheet.png", an empty one "cells_sheet.png".
    const QString suggested = QDir(m_actions.currentFolder())
                                  .filePath((baseName.isEmpty() ? u"cells"_s : baseName) + u"_sheet.png"_s);
    const QString path = m_actions.dialogs().cellFile(m_window, suggested);
    if (path.isEmpty())
        return;
    const std::optional<CellExport::Format> format = CellExport::formatNamed(QFileInfo(path).suffix());
    // Both are dereferenced further down. If both are missing, the suffix is what the user is told
    // about.
    if (!format || !grid) {
        m_actions.dialogs().showError(m_window,
            SheetNotSaved % u'\n'
                % (format ? NoGrid : exportmessages::unknownSuffix(path, u"PNG､JPEG､WebP"_s)));
        return;
    }
    // The job captures values and neither this object nor the viewer, so a step to another file
    // leaves its inputs alone.
    m_actions.runExport(
        [cells = cells.all(), columns = int(grid->columns), rows = int(grid->rows), path, format = *format](
            const std::atomic_bool &cancelled) {
            return CellSheet::write(cells, columns, rows, path, format, Overwrite::Replace, &cancelled);
        },
        SheetNotSaved, exportmessages::savedCell);
}
