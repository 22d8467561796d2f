#include "playback/playback.h"

#include "files/filenavigation.h"
#include "main_window/sorvanecontrols.h"
#include "main_window/updown.h"
#include "playback/intervalreading.h"
#include "viewer/cellviewer.h"
#include "viewer/gridinputs.h"
#include "viewer/viewerstate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

Playback::Playback(SorvaneControls &controls, ViewerState &state, CellViewer &viewer, GridInputs &grid,
    FileNavigation &files, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_state(state)
    , m_viewer(viewer)
    , m_grid(grid)
    , m_files(files)
{
    connect(controls.koma, &QPushButton::clicked, this, &Playback::toggle);
    connect(controls.Timer1, &QTimer::timeout, this, &Playback::tick);
    connect(controls.textInterval, &QLineEdit::textChanged, this, &Playback::intervalChanged);
    connect(controls.UpDownInterval, &UpDown::valueChanged, this, &Playback::spinnerChanged);
}

void Playback::toggle()
{
    // A grid that cannot be cut keeps the previous one; starting and stopping go on regardless.
    m_viewer.SplitImage();
    if (!m_state.Playing) {
        m_state.Playing = true;
        m_controls.koma->setIcon(m_controls.ImageList1.picture(ImageList::Stop));
        m_grid.LockSplitInputs(true);
        applyInterval();
        m_controls.Timer1->start();
    } else {
        m_controls.Timer1->stop();
        m_state.Playing = false;
        m_controls.koma->setIcon(m_controls.ImageList1.picture(ImageList::Play));
        m_grid.LockSplitInputs(false);
    }
}

void Playback::tick()
{
    m_state.PicNum = qint16(m_state.PicNum + 1); // below MaxNum before, so it fits
    if (m_state.PicNum >= m_state.MaxNum) {
        if (m_files.NextFile()) {
            m_state.PicNum = 0;
            m_viewer.SplitImage();
        } else {
            // The end of the list: stop on the first cell of the file still shown, with the cell index on
            // it even where the stop's split cannot cut the grid in the boxes.
            m_state.PicNum = 0;
            toggle();
        }
    }
    m_viewer.ShowPic();
}

void Playback::applyInterval()
{
    // A count the timer cannot take leaves the interval it had.
    if (const std::optional<int> ms = intervalreading::milliseconds(m_controls.textInterval->text()))
        m_controls.Timer1->setInterval(*ms);
}

void Playback::intervalChanged()
{
    if (!intervalreading::acceptable(m_controls.textInterval->text()))
        m_controls.textInterval->setText(intervalreading::fallbackText()); // checked again, nested
    applyInterval();
}

void Playback::spinnerChanged(int tenths)
{
    m_controls.textInterval->setText(intervalreading::spinnerText(tenths));
}
