#include "files/filelistmodel.h"

#include "diagnostics/logcategories.h"
#include "files/droppedfiles.h"
#include "files/readingstate.h"
#include "intents/intentqueue.h"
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

FileListModel::FileListModel(
    ViewerModel &viewer, GridModel &grid, PictureSource &source, IntentQueue &intents, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_grid(grid)
    , m_source(source)
    , m_intents(intents)
{ }

FileListModel::~FileListModel()
{
    cancelSourceReading();
    dropReadAhead();
}

void FileListModel::showPath()
{
    const ViewerState &state = m_viewer.state();
    m_statusText = state.FileList.at(state.FileNum).shownPath;
    Q_EMIT statusTextChanged(m_statusText);
}

PictureSource::Request FileListModel::stepRequest(Direction direction) const
{
    const ViewerState &state = m_viewer.state();
    // Every file taken is cut from its first cell with the grid of the boxes (or is shown by its frames).
    return {direction, state.FileList, state.FileMax, state.FileNum, m_viewer.nextCut(),
        m_viewer.framesAsCells()};
}

void FileListModel::takeDrop(QList<ListedFile> files)
{
    m_intents.post([this, files = std::move(files)]() mutable {
        static_assert(droppedfiles::MaxFiles <= std::numeric_limits<qint16>::max());
        const bool cut = files.size() > droppedfiles::MaxFiles;
        if (cut)
            files.resize(droppedfiles::MaxFiles);
        // The new list is searched before it replaces the old one: until a file is taken, nothing changes.
        PictureSource::Request search = stepRequest(Direction::FromStart);
        search.files = files;
        search.fileMax = qint16(files.size());
        beginStep(search, [this, files, cut](const PictureSource::Result &found) {
            if (found.index < 0) {
                Q_EMIT dropNotice(NothingReadable);
                return;
            }
            ViewerState &state = m_viewer.state();
            state.FileList = files;
            state.FileMax = qint16(files.size());
            ++m_listGeneration;
            adoptPicture(found);
            makeCurrent(qint16(found.index));
            if (cut)
                Q_EMIT dropNotice(TooManyFiles);
        });
    });
}

void FileListModel::firstFile()
{
    m_intents.post([this] {
        beginStep(stepRequest(Direction::FromStart), [this](const PictureSource::Result &found) {
            if (found.index < 0)
                return;
            adoptPicture(found);
            makeCurrent(qint16(found.index));
        });
    });
}

void FileListModel::makeCurrent(qint16 index)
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
    Q_EMIT fileShown();
}

void FileListModel::adoptPicture(const PictureSource::Result &found)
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
    beginStep(stepRequest(direction), [this, done = std::move(done)](const PictureSource::Result &found) {
        if (found.index < 0) {
            done(false);
            return;
        }
        adoptPicture(found);
        m_viewer.state().FileNum = qint16(found.index);
        showPath();
        done(true);
    });
}

// The cell index goes back to the first cell only with a file taken: a failed step shows, and counts
// from, the cell still on screen.
void FileListModel::showNextFile()
{
    m_intents.post([this] {
        nextFile([this](bool taken) {
            if (taken) {
                m_viewer.state().PicNum = 0;
                m_viewer.split();
                Q_EMIT fileShown();
            }
        });
    });
}

void FileListModel::showPreviousFile()
{
    m_intents.post([this] {
        previousFile([this](bool taken) {
            if (taken) {
                m_viewer.state().PicNum = 0;
                m_viewer.split();
                Q_EMIT fileShown();
            }
        });
    });
}

// The one place the reading's state changes.
void FileListModel::enter(ReadingState next)
{
    Q_ASSERT_X(readingstate::isTransition(m_state, next), "FileListModel::enter", readingstate::nameOf(next));
    qCDebug(readingLog, "%s -> %s", readingstate::nameOf(m_state), readingstate::nameOf(next));
    m_state = next;
    Q_ASSERT(m_step.has_value() == readingstate::hasStep(next));
    Q_ASSERT(m_ahead.has_value() == readingstate::hasReadAhead(next));
    Q_ASSERT(!m_ahead || m_ahead->result.has_value() == readingstate::holdsReadAheadOutcome(next));
}

// Steps.

void FileListModel::beginStep(PictureSource::Request request, OnFound onFound)
{
    Q_ASSERT(!m_step);
    m_step = Step {std::move(request), -1, false, std::move(onFound), {}};
    m_step->resume = m_intents.wait();
    if (!readAheadServes(m_step->request))
        searchForStep();
    else if (m_ahead->result)
        checkReadAheadStamps();
    else
        waitForReadAhead();
}

void FileListModel::searchForStep()
{
    // At most the picture shown and the one being read: a read-ahead that this search makes useless goes.
    dropReadAhead();
    enter(ReadingState::Searching);
    const quint64 token = beginSourceReading();
    PictureSource::Handlers handlers;
    handlers.reached = [this, token](int index) {
        if (!isCurrentReading(token))
            return;
        m_step->progressShown = true;
        Q_EMIT dropNotice(searchProgress(index + 1, m_step->request.fileMax));
    };
    handlers.firstCell = [this, token](int index, const QImage &cell) {
        if (!isCurrentReading(token) || index < 0 || index >= m_step->request.files.size())
            return;
        m_step->previewed = index;
        Q_EMIT statusTextChanged(m_step->request.files.at(index).shownPath);
        m_viewer.showPreview(cell, qint16(index), m_step->request.fileMax);
        m_stepCells.begin(m_reading.number, index, *m_step->request.firstCell, m_step->request.fileMax);
    };
    handlers.cell = m_stepCells.arrival();
    handlers.smallPicture = [this, token](int index, const QImage &picture) {
        if (isCurrentReading(token) && m_step->previewed == index)
            m_viewer.showPreviewPicture(picture);
    };
    handlers.refused = [this, token](int index) {
        if (!isCurrentReading(token) || m_step->previewed != index)
            return;
        m_step->previewed = -1;
        restoreScreen();
    };
    handlers.done = [this, token](const PictureSource::Result &found) {
        if (!isCurrentReading(token))
            return;
        endSourceReading();
        endStep(found);
    };
    noteSourceNumber(token, m_source.search(m_step->request, std::move(handlers)));
}

void FileListModel::waitForReadAhead()
{
    enter(ReadingState::WaitingForReadAhead); // readAheadDone() ends the step
}

void FileListModel::checkReadAheadStamps()
{
    // Read a while ago: a file changed on disk since is read again.
    enter(ReadingState::CheckingStamps);
    const quint64 token = beginSourceReading();
    noteSourceNumber(token, m_source.check(m_ahead->result->reads, [this, token](bool unchanged) {
        if (isCurrentReading(token))
            stampsChecked(unchanged);
    }));
}

void FileListModel::stampsChecked(bool unchanged)
{
    endSourceReading();
    if (!unchanged) {
        searchForStep();
        return;
    }
    const PictureSource::Result found = std::move(*m_ahead->result);
    m_ahead.reset();
    endStep(found);
}

void FileListModel::restoreScreen()
{
    m_stepCells.end();
    m_viewer.withdrawPreview();
    Q_EMIT statusTextChanged(m_statusText);
}

void FileListModel::endStep(const PictureSource::Result &found)
{
    Step step = std::move(*m_step);
    m_step.reset();
    m_stepCells.end();
    enter(ReadingState::Idle);
    // A preview stands only for the very picture taken; of a file refused or taken without a picture
    // of its own, what the record shows comes back first.
    if (step.previewed >= 0
        && (found.index != step.previewed || found.loaded.status != PictureLoader::Status::Loaded))
        restoreScreen();
    if (step.progressShown)
        Q_EMIT dropNotice(QString());
    step.onFound(found);
    if (!m_previous.isNull())
        m_source.release(std::exchange(m_previous, {}));
    readAhead();
    step.resume();
}

// The read-ahead.

bool FileListModel::readAheadServes(const PictureSource::Request &request) const
{
    return m_ahead && request.direction == Direction::Forward && m_ahead->listGeneration == m_listGeneration
        && m_ahead->from == request.fileNum && m_ahead->frames == request.frames;
}

void FileListModel::readAhead()
{
    if (!m_hasFile || m_step)
        return;
    // The pictures shown and read ahead stay within the budget: past half of it, the next picture could
    // not fit beside the one shown, and nothing is read ahead.
    if (shownBytes() > AheadBudget / 2)
        return;
    Q_ASSERT(m_state == ReadingState::Idle);
    PictureSource::Request next = stepRequest(Direction::Forward);
    next.firstCell.reset();
    qCDebug(readingLog, "reading ahead from file %d", int(next.fileNum) + 1);
    m_ahead = ReadAhead {m_listGeneration, next.fileNum, std::nullopt, next.frames};
    enter(ReadingState::ReadingAhead);
    const quint64 token = beginSourceReading();
    PictureSource::Handlers handlers;
    handlers.done = [this, token](const PictureSource::Result &found) {
        if (isCurrentReading(token))
            readAheadDone(found);
    };
    noteSourceNumber(token, m_source.search(std::move(next), std::move(handlers)));
}

void FileListModel::readAheadDone(const PictureSource::Result &found)
{
    endSourceReading();
    if (m_state == ReadingState::WaitingForReadAhead) {
        // The step came while the files were being read: one changed since the step came is read again.
        m_ahead->result = found;
        checkReadAheadStamps();
        return;
    }
    if (shownBytes() + bytesHeld(found.loaded.picture, found.loaded.frames) > AheadBudget) {
        // Too large to be held beside the picture shown: the step forward reads it for itself.
        qCDebug(readingLog, "the file read ahead is let go of: beyond the budget beside the one shown");
        m_ahead.reset();
        enter(ReadingState::Idle);
        m_source.releaseLoaded(found.loaded);
        return;
    }
    m_ahead->result = found;
    enter(ReadingState::HoldingReadAhead);
}

qint64 FileListModel::shownBytes() const
{
    return bytesHeld(m_viewer.picture(), m_viewer.frames());
}

void FileListModel::dropReadAhead()
{
    if (!m_ahead)
        return;
    cancelSourceReading(); // the read-ahead's search, or the check of its stamps
    ReadAhead ahead = std::move(*m_ahead);
    m_ahead.reset();
    if (ahead.result)
        m_source.releaseLoaded(std::move(ahead.result->loaded));
}

// The source's readings.

quint64 FileListModel::beginSourceReading()
{
    Q_ASSERT(m_reading.token == 0);
    m_reading = {++m_lastToken, 0};
    return m_reading.token;
}

void FileListModel::noteSourceNumber(quint64 token, quint64 number)
{
    // A source that answers before it returns has ended the reading already.
    if (isCurrentReading(token))
        m_reading.number = number;
}

void FileListModel::cancelSourceReading()
{
    if (m_reading.number != 0)
        m_source.cancel(m_reading.number);
    m_reading = {};
}

void FileListModel::showFramesAsCells(bool on)
{
    m_intents.post([this, on] {
        m_viewer.setFramesAsCells(on);
        if (m_hasFile && on && !m_viewer.framesRead())
            beginStep(stepRequest(Direction::Current), [this](const PictureSource::Result &found) {
                adoptPicture(found); // keeps the picture held when the file could not be read
                m_viewer.split();
            });
        else
            m_viewer.split();
    });
}
