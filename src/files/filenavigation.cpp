#include "files/filenavigation.h"

#include "files/droppedfiles.h"
#include "main_window/simplestatusbar.h"
#include "main_window/sorvanecontrols.h"
#include "main_window/updown.h"
#include "viewer/cellviewer.h"
#include "viewer/thumbnailview.h"

#include <QLineEdit>
#include <QPushButton>

FileNavigation::FileNavigation(SorvaneControls &controls, ViewerState &state, CellViewer &viewer)
    : m_controls(controls)
    , m_state(state)
    , m_viewer(viewer)
    , m_stepper([this](const QString &path) { return load(path); })
{ }

PictureLoader::Status FileNavigation::load(const QString &path)
{
    PictureLoader::Result result = PictureLoader::load(path);
    if (result.status == PictureLoader::Status::Loaded)
        m_controls.Image1->setPicture(result.picture);
    return result.status;
}

void FileNavigation::showPath()
{
    m_controls.StatusBar1->setSimpleText(m_state.FileList.at(m_state.FileNum));
}

void FileNavigation::takeDrop(const QStringList &paths)
{
    m_state.FileList = paths.first(qMin(paths.size(), droppedfiles::MaxFiles));
    m_state.FileMax = qint16(m_state.FileList.size());
    FirstFile();
}

void FileNavigation::FirstFile()
{
    const std::optional<qint16> first = m_stepper.findFirst(m_state);
    if (!first)
        return;
    m_state.FileNum = *first;
    showPath();
    m_state.PicNum = 0;
    m_viewer.SplitImage(); // a failed split leaves the previous cell on screen; the controls still unlock
    const SorvaneControls &c = m_controls;
    for (QWidget *control : std::initializer_list<QWidget *> {c.koma, c.TextTate, c.UpDownTate, c.TextYoko,
             c.UpDownYoko, c.BtnPRE, c.BtnNEXT, c.BtnRESET, c.BtnPreFile, c.BtnNextFile})
        control->setEnabled(true);
}

bool FileNavigation::NextFile()
{
    if (!m_stepper.next(m_state))
        return false;
    showPath();
    return true;
}

bool FileNavigation::PreFile()
{
    if (!m_stepper.previous(m_state))
        return false;
    showPath();
    return true;
}

void FileNavigation::nextFileClicked()
{
    m_state.PicNum = 0;
    if (NextFile())
        m_viewer.SplitImage();
}

void FileNavigation::previousFileClicked()
{
    m_state.PicNum = 0;
    if (PreFile())
        m_viewer.SplitImage();
}
