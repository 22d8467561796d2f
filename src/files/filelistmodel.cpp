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

void FileListModel::showNextFile()
{
    showStep(Direction::Forward);
}

void FileListModel::showPreviousFile()
{
    showStep(Direction::Backward);
}

// The cell index goes back to the first cell only with a file taken: a failed step shows, and counts
// from, the cell still on screen.
void FileListModel::showStep(Direction direction)
{
    m_intents.post([this, direction] {
        step(direction, [this](bool taken) {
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
    Q_ASSERT(!m_ahead.isEmpty() == readingstate::hasReadAhead(next));
    Q_ASSERT(m_ahead.isReading() == readingstate::readsAhead(next));
    Q_ASSERT(!readingstate::holdsReadAheadOutcome(next) || m_ahead.holdsOutcome());
}

// Steps.

void FileListModel::beginStep(PictureSource::Request request, OnFound onFound)
{
    Q_ASSERT(!m_step);
    m_step = Step {std::move(request), -1, false, std::move(onFound), {}};
    m_step->resume = m_intents.wait();
    Neighbours::Neighbour *served = m_ahead.serving(m_step->request, m_listGeneration);
    if (!served) {
        searchForStep();
        return;
    }
    // The neighbour on the other side serves no step from the file this one takes.
    if (served->result && m_ahead.isReading())
        cancelSourceReading();
    m_ahead.letGoOfAllBut(served);
    if (served->result)
        checkReadAheadStamps(*served);
    else
        waitForReadAhead();
}

void FileListModel::searchForStep()
{
    // At most the picture shown and the one being read: the neighbours, which this search makes useless, go.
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
    m_stepCells.handle(handlers);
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

void FileListModel::checkReadAheadStamps(Neighbours::Neighbour &served)
{
    // Read a while ago: a file changed on disk since is read again.
    enter(ReadingState::CheckingStamps);
    const quint64 token = beginSourceReading();
    noteSourceNumber(token, m_source.check(served.result->reads, [this, token, &served](bool unchanged) {
        if (isCurrentReading(token))
            stampsChecked(served, unchanged);
    }));
}

void FileListModel::stampsChecked(Neighbours::Neighbour &served, bool unchanged)
{
    endSourceReading();
    if (!unchanged) {
        searchForStep();
        return;
    }
    endStep(m_ahead.take(served));
}

void FileListModel::restoreScreen()
{
    m_stepCells.withdraw();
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
    if (step.request.direction != Direction::Current)
        m_towards = step.request.direction == Direction::Backward ? Direction::Backward : Direction::Forward;
    step.onFound(found);
    m_stepCells.letGo();
    if (!m_previous.isNull())
        m_source.release(std::exchange(m_previous, {}));
    readAhead(Direction::Forward);
    step.resume();
}

// The read-ahead: the next file first, then the previous one.

void FileListModel::readAhead(Direction direction)
{
    if (!m_hasFile || m_step)
        return;
    Q_ASSERT(m_state == ReadingState::Idle || m_state == ReadingState::HoldingReadAhead);
    // Playback goes on one way: while it plays, the picture shown and the next one are all it holds.
    if (direction == Direction::Backward && m_viewer.state().Playing)
        return;
    // Within the budget (see Neighbours::makeRoomToRead), or what was held stays. The neighbour on the other
    // side of the user's way is read beside small pictures only: after a step back, the previous file alone.
    if (!m_ahead.makeRoomToRead(direction, shownBytes(), m_towards)) {
        if (direction == Direction::Forward && m_towards == Direction::Backward)
            readAhead(Direction::Backward);
        return;
    }
    PictureSource::Request search = stepRequest(direction);
    search.firstCell.reset();
    qCDebug(readingLog, "reading ahead %s from file %d",
        direction == Direction::Forward ? "forward" : "backward", int(search.fileNum) + 1);
    m_ahead.start(search, m_listGeneration);
    enter(ReadingState::ReadingAhead);
    const quint64 token = beginSourceReading();
    PictureSource::Handlers handlers;
    handlers.done = [this, token](const PictureSource::Result &found) {
        if (isCurrentReading(token))
            readAheadDone(found);
    };
    noteSourceNumber(token, m_source.search(std::move(search), std::move(handlers)));
}

void FileListModel::readAheadDone(const PictureSource::Result &found)
{
    endSourceReading();
    Neighbours::Neighbour *read = m_ahead.reading();
    if (m_state == ReadingState::WaitingForReadAhead) {
        // The step came while the files were being read: one changed since the step came is read again.
        read->result = found;
        checkReadAheadStamps(*read);
        return;
    }
    const Direction direction = read->direction;
    // Too large to be held beside the picture shown: a step onto it reads it for itself.
    m_ahead.keep(found, shownBytes(), m_towards);
    enter(m_ahead.isEmpty() ? ReadingState::Idle : ReadingState::HoldingReadAhead);
    if (direction == Direction::Forward)
        readAhead(Direction::Backward);
}

qint64 FileListModel::shownBytes() const
{
    return bytesHeld(m_viewer.picture(), m_viewer.frames());
}

void FileListModel::dropReadAhead()
{
    if (m_ahead.isEmpty())
        return;
    cancelSourceReading(); // a read-ahead's search, or the check of its stamps
    m_ahead.letGoOfAllBut();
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
