#include "files/filelistmodel.h"

#include "diagnostics/logcategories.h"
#include "files/droppedfiles.h"
#include "viewer/gridmodel.h"
#include "viewer/viewermodel.h"

#include <limits>

using namespace Qt::StringLiterals;
using Direction = PictureSource::Direction;

namespace {

const QString NothingReadable = u"ﾄﾞﾛｯﾌﾟしたﾌｧｲﾙには表示できる画像がありません｡"_s;
const QString TooManyFiles = u"ﾌｧｲﾙが多すぎるため､先頭の32767個だけを読み込みました｡"_s;

QString searchProgress(int fileNumber, int files)
{
    return u"表示できる画像を探しています｡ ﾌｧｲﾙNo. %1/%2"_s.arg(fileNumber).arg(files);
}

} // namespace

FileListModel::FileListModel(ViewerModel &viewer, GridModel &grid, PictureSource &source, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_grid(grid)
    , m_source(source)
{ }

FileListModel::~FileListModel()
{
    if (m_step)
        m_source.cancel(std::exchange(m_step, std::nullopt)->reading);
    cancelReadAhead();
}

void FileListModel::showPath()
{
    const ViewerState &state = m_viewer.state();
    m_statusText = state.FileList.at(state.FileNum).shownPath;
    Q_EMIT statusTextChanged(m_statusText);
}

PictureSource::Request FileListModel::request(Direction direction) const
{
    const ViewerState &state = m_viewer.state();
    // Every file taken is cut from its first cell with the grid of the boxes; an animation whose frames
    // may become its cells has no first look at a cell of the grid.
    const bool frames = m_viewer.framesAsCells();
    return {direction, state.FileList, state.FileMax, state.FileNum,
        frames ? std::nullopt : m_viewer.nextCut(), frames};
}

void FileListModel::takeDrop(QList<ListedFile> files)
{
    m_viewer.intents().post([this, files = std::move(files)]() mutable {
        static_assert(droppedfiles::MaxFiles <= std::numeric_limits<qint16>::max());
        const bool cut = files.size() > droppedfiles::MaxFiles;
        if (cut)
            files.resize(droppedfiles::MaxFiles);
        // The new list is searched before it replaces the old one: until a file is taken, nothing changes.
        PictureSource::Request search = request(Direction::FromStart);
        search.files = files;
        search.fileMax = qint16(files.size());
        read(search, [this, files, cut](const PictureSource::Result &found) {
            if (found.index < 0) {
                Q_EMIT dropNotice(NothingReadable);
                return;
            }
            ViewerState &state = m_viewer.state();
            state.FileList = files;
            state.FileMax = qint16(files.size());
            ++m_listGeneration;
            apply(found);
            take(qint16(found.index));
            if (cut)
                Q_EMIT dropNotice(TooManyFiles);
        });
    });
}

void FileListModel::firstFile()
{
    m_viewer.intents().post([this] {
        read(request(Direction::FromStart), [this](const PictureSource::Result &found) {
            if (found.index < 0)
                return;
            apply(found);
            take(qint16(found.index));
        });
    });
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

void FileListModel::apply(const PictureSource::Result &found)
{
    if (found.loaded.status != PictureLoader::Status::Loaded)
        return; // a file that could not be opened is taken with the picture held before
    m_previous = m_viewer.picture();
    // The frames replaced are let go of away from the window's thread, but for the one still shown.
    m_source.releaseFrames(m_viewer.setFrames(found.loaded.frames).value_or(Frames()));
    m_viewer.setPicture(found.loaded.picture);
}

void FileListModel::nextFile(Done done)
{
    step(Direction::Forward, std::move(done));
}

void FileListModel::previousFile(Done done)
{
    step(Direction::Backward, std::move(done));
}

void FileListModel::step(Direction direction, Done done)
{
    read(request(direction), [this, done = std::move(done)](const PictureSource::Result &found) {
        if (found.index < 0) {
            done(false);
            return;
        }
        apply(found);
        m_viewer.state().FileNum = qint16(found.index);
        showPath();
        done(true);
    });
}

// The cell index goes back to the first cell only with a file taken: a failed step shows, and counts
// from, the cell still on screen.
void FileListModel::showNextFile()
{
    m_viewer.intents().post([this] {
        nextFile([this](bool taken) {
            if (taken) {
                m_viewer.state().PicNum = 0;
                m_viewer.split();
            }
        });
    });
}

void FileListModel::showPreviousFile()
{
    m_viewer.intents().post([this] {
        previousFile([this](bool taken) {
            if (taken) {
                m_viewer.state().PicNum = 0;
                m_viewer.split();
            }
        });
    });
}

void FileListModel::read(PictureSource::Request request, Then then)
{
    const quint64 token = ++m_lastToken;
    Step step;
    step.token = token;
    step.request = std::move(request);
    step.then = std::move(then);
    m_step = std::move(step);
    m_step->resume = m_viewer.intents().wait();
    if (readAheadMatches(m_step->request)) {
        useReadAhead(token);
        return;
    }
    // At most the picture shown and the one being read: a read-ahead that this search makes useless goes.
    cancelReadAhead();
    startSearch(token);
}

void FileListModel::startSearch(quint64 token)
{
    PictureSource::Handlers handlers;
    handlers.reached = [this, token](int index) {
        if (!isCurrent(token))
            return;
        m_step->progressShown = true;
        Q_EMIT dropNotice(searchProgress(index + 1, m_step->request.fileMax));
    };
    handlers.firstCell = [this, token](int index, const QImage &cell) {
        if (!isCurrent(token) || index < 0 || index >= m_step->request.files.size())
            return;
        m_step->previewed = index;
        Q_EMIT statusTextChanged(m_step->request.files.at(index).shownPath);
        m_viewer.showPreview(cell, qint16(index), m_step->request.fileMax);
    };
    handlers.smallPicture = [this, token](int index, const QImage &picture) {
        if (isCurrent(token) && m_step->previewed == index)
            m_viewer.showPreviewPicture(picture);
    };
    handlers.refused = [this, token](int index) {
        if (!isCurrent(token) || m_step->previewed != index)
            return;
        m_step->previewed = -1;
        restoreScreen();
    };
    handlers.done = [this, token](const PictureSource::Result &found) {
        if (isCurrent(token))
            finishStep(found);
    };
    const quint64 reading = m_source.search(m_step->request, std::move(handlers));
    if (isCurrent(token))
        m_step->reading = reading;
}

void FileListModel::restoreScreen()
{
    m_viewer.withdrawPreview();
    Q_EMIT statusTextChanged(m_statusText);
}

void FileListModel::finishStep(const PictureSource::Result &found)
{
    Step step = std::move(*m_step);
    m_step.reset();
    // A preview stands only for the very picture taken; of a file refused or taken without a picture
    // of its own, what the record shows comes back first.
    if (step.previewed >= 0
        && (found.index != step.previewed || found.loaded.status != PictureLoader::Status::Loaded))
        restoreScreen();
    if (step.progressShown)
        Q_EMIT dropNotice(QString());
    step.then(found);
    if (!m_previous.isNull())
        m_source.release(std::exchange(m_previous, {}));
    startReadAhead();
    step.resume();
}

bool FileListModel::readAheadMatches(const PictureSource::Request &request) const
{
    return m_ahead && request.direction == Direction::Forward && m_ahead->listGeneration == m_listGeneration
        && m_ahead->from == request.fileNum && m_ahead->frames == request.frames;
}

void FileListModel::useReadAhead(quint64 token)
{
    if (!m_ahead->result) {
        m_ahead->waitingStep = token; // readAheadDone() goes on
        return;
    }
    // Read a while ago: a file changed on disk since is read again.
    const quint64 reading = m_source.check(m_ahead->result->reads, [this, token](bool unchanged) {
        if (!isCurrent(token))
            return;
        m_step->reading = 0;
        if (unchanged && m_ahead && m_ahead->result) {
            const PictureSource::Result found = std::move(*m_ahead->result);
            m_ahead.reset();
            finishStep(found);
        } else {
            cancelReadAhead();
            startSearch(token);
        }
    });
    if (isCurrent(token))
        m_step->reading = reading;
}

void FileListModel::startReadAhead()
{
    if (!m_readingAhead || !m_hasFile || m_step)
        return;
    PictureSource::Request next = request(Direction::Forward);
    next.firstCell.reset();
    if (readAheadMatches(next))
        return;
    qCDebug(readingLog, "reading ahead from file %d", int(next.fileNum) + 1);
    cancelReadAhead();
    const quint64 token = ++m_lastToken;
    m_ahead = ReadAhead {token, 0, m_listGeneration, next.fileNum, std::nullopt, 0, next.frames};
    PictureSource::Handlers handlers;
    handlers.done = [this, token](const PictureSource::Result &found) {
        readAheadDone(token, found);
    };
    const quint64 reading = m_source.search(std::move(next), std::move(handlers));
    if (m_ahead && m_ahead->token == token && !m_ahead->result)
        m_ahead->reading = reading;
}

void FileListModel::readAheadDone(quint64 token, const PictureSource::Result &found)
{
    if (!m_ahead || m_ahead->token != token)
        return;
    m_ahead->reading = 0;
    if (m_ahead->waitingStep != 0 && isCurrent(m_ahead->waitingStep)) {
        // The step came while the file was being read: it is as fresh as a search of the step's own.
        m_ahead.reset();
        finishStep(found);
        return;
    }
    m_ahead->result = found;
}

void FileListModel::cancelReadAhead()
{
    if (!m_ahead)
        return;
    ReadAhead ahead = std::move(*m_ahead);
    m_ahead.reset();
    if (ahead.reading != 0)
        m_source.cancel(ahead.reading);
    if (ahead.result) {
        m_source.release(std::move(ahead.result->loaded.picture));
        m_source.releaseFrames(std::move(ahead.result->loaded.frames).value_or(Frames()));
    }
    if (ahead.waitingStep != 0 && isCurrent(ahead.waitingStep))
        startSearch(ahead.waitingStep);
}

void FileListModel::setReadingAhead(bool on)
{
    m_readingAhead = on;
    if (on)
        startReadAhead();
    else
        cancelReadAhead();
}

void FileListModel::showFramesAsCells(bool on)
{
    m_viewer.intents().post([this, on] {
        m_viewer.setFramesAsCells(on);
        if (!m_hasFile)
            return;
        if (!on || m_viewer.framesRead()) {
            m_viewer.split();
            return;
        }
        // The file shown alone, read as a step to it would read it; the cell index stays where it exists.
        const ViewerState &state = m_viewer.state();
        PictureSource::Request again = request(Direction::FromStart);
        again.files = {state.FileList.at(state.FileNum)};
        again.fileMax = 1;
        again.fileNum = 0;
        read(again, [this](const PictureSource::Result &found) {
            if (found.index >= 0)
                apply(found);
            m_viewer.split();
        });
    });
}
