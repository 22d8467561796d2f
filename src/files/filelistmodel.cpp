#include "files/filelistmodel.h"

#include "files/droppedfiles.h"
#include "viewer/gridmodel.h"
#include "viewer/viewermodel.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString NothingReadable = u"ﾄﾞﾛｯﾌﾟしたﾌｧｲﾙには表示できる画像がありません｡"_s;
const QString TooManyFiles = u"ﾌｧｲﾙが多すぎるため､先頭の32767個だけを読み込みました｡"_s;

} // namespace

FileListModel::FileListModel(ViewerModel &viewer, GridModel &grid, Load load, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_grid(grid)
    , m_load(std::move(load))
    , m_stepper([this](const ListedFile &file) { return this->load(file); })
{ }

FileListModel::Load FileListModel::defaultLoad()
{
    return [](const QByteArray &nativePath) {
        return PictureLoader::load(nativePath);
    };
}

PictureLoader::Status FileListModel::load(const ListedFile &file)
{
    PictureLoader::Result result = m_load(file.nativePath);
    if (result.status == PictureLoader::Status::Loaded)
        m_viewer.setPicture(result.picture);
    return result.status;
}

void FileListModel::showPath()
{
    const ViewerState &state = m_viewer.state();
    Q_EMIT statusTextChanged(state.FileList.at(state.FileNum).shownPath);
}

void FileListModel::takeDrop(QList<ListedFile> files)
{
    static_assert(droppedfiles::MaxFiles <= std::numeric_limits<qint16>::max());
    const bool cut = files.size() > droppedfiles::MaxFiles;
    if (cut)
        files.resize(droppedfiles::MaxFiles);
    // The new list is searched before it replaces the old one: until a file is taken, nothing changes.
    const std::optional<qint16> first = m_stepper.findFirst(files);
    if (!first) {
        Q_EMIT dropNotice(NothingReadable);
        return;
    }
    ViewerState &state = m_viewer.state();
    state.FileList = std::move(files);
    state.FileMax = qint16(state.FileList.size());
    take(*first);
    if (cut)
        Q_EMIT dropNotice(TooManyFiles);
}

void FileListModel::firstFile()
{
    if (const std::optional<qint16> first = m_stepper.findFirst(m_viewer.state().FileList))
        take(*first);
}

void FileListModel::take(qint16 index)
{
    ViewerState &state = m_viewer.state();
    state.FileNum = index;
    showPath();
    state.PicNum = 0;
    m_viewer.split(); // a failed split leaves the previous cell on screen; the controls still unlock
    m_grid.setLocked(false);
    if (!m_hasFile) {
        m_hasFile = true;
        Q_EMIT hasFileChanged(true);
    }
}

bool FileListModel::nextFile()
{
    if (!m_stepper.next(m_viewer.state()))
        return false;
    showPath();
    return true;
}

bool FileListModel::previousFile()
{
    if (!m_stepper.previous(m_viewer.state()))
        return false;
    showPath();
    return true;
}

// The cell index goes back to the first cell only with a file taken: a failed step shows, and counts
// from, the cell still on screen.
void FileListModel::showNextFile()
{
    if (nextFile()) {
        m_viewer.state().PicNum = 0;
        m_viewer.split();
    }
}

void FileListModel::showPreviousFile()
{
    if (previousFile()) {
        m_viewer.state().PicNum = 0;
        m_viewer.split();
    }
}
