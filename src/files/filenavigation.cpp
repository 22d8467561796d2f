#include "files/filenavigation.h"

#include "files/dropballoon.h"
#include "files/droppedfiles.h"
#include "main_window/simplestatusbar.h"
#include "main_window/sorvanecontrols.h"
#include "main_window/updown.h"
#include "viewer/cellviewer.h"
#include "viewer/thumbnailview.h"

#include <QLineEdit>
#include <QPushButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What the balloon at the thumbnail says about a drop.
const QString NothingReadable = u"ﾄﾞﾛｯﾌﾟしたﾌｧｲﾙには表示できる画像がありません｡"_s;
const QString TooManyFiles = u"ﾌｧｲﾙが多すぎるため､先頭の32767個だけを読み込みました｡"_s;

} // namespace

FileNavigation::FileNavigation(SorvaneControls &controls, ViewerState &state, CellViewer &viewer)
    : m_controls(controls)
    , m_state(state)
    , m_viewer(viewer)
    , m_stepper([this](const ListedFile &file) { return load(file); })
    , m_balloon(new DropBalloon(controls.Image1->window()))
{ }

PictureLoader::Status FileNavigation::load(const ListedFile &file)
{
    PictureLoader::Result result = PictureLoader::load(file.nativePath);
    if (result.status == PictureLoader::Status::Loaded)
        m_controls.Image1->setPicture(result.picture);
    return result.status;
}

void FileNavigation::showPath()
{
    m_controls.StatusBar1->setSimpleText(m_state.FileList.at(m_state.FileNum).shownPath);
}

void FileNavigation::takeDrop(QList<ListedFile> files)
{
    static_assert(droppedfiles::MaxFiles <= std::numeric_limits<qint16>::max());
    const bool cut = files.size() > droppedfiles::MaxFiles;
    if (cut)
        files.resize(droppedfiles::MaxFiles);
    // The new list is searched before it replaces the old one: until a file is taken, nothing changes.
    const std::optional<qint16> first = m_stepper.findFirst(files);
    if (!first) {
        m_balloon->showAt(m_controls.Image1, NothingReadable);
        return;
    }
    m_state.FileList = std::move(files);
    m_state.FileMax = qint16(m_state.FileList.size());
    take(*first);
    if (cut)
        m_balloon->showAt(m_controls.Image1, TooManyFiles);
}

void FileNavigation::FirstFile()
{
    if (const std::optional<qint16> first = m_stepper.findFirst(m_state.FileList))
        take(*first);
}

void FileNavigation::take(qint16 index)
{
    m_state.FileNum = index;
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

// The cell index goes back to the first cell only with a file taken: a failed step shows, and counts
// from, the cell still on screen.
void FileNavigation::nextFileClicked()
{
    if (NextFile()) {
        m_state.PicNum = 0;
        m_viewer.SplitImage();
    }
}

void FileNavigation::previousFileClicked()
{
    if (PreFile()) {
        m_state.PicNum = 0;
        m_viewer.SplitImage();
    }
}
