#include "files/threadedpicturesource.h"

#include "diagnostics/logcategories.h"
#include "files/filesearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;
using Direction = PictureSource::Direction;

// Posts work to the source on its thread, for as long as the source lives. A post is made under the lock
// that the source's end takes, so that nothing reaches a source on its way out: the source's end removes
// what was posted to it before.
class ThreadedPictureSource::Channel
{
public:
    explicit Channel(ThreadedPictureSource *source)
        : m_source(source)
    { }

    template<typename Delivery>
    void post(Delivery delivery)
    {
        const std::lock_guard lock(mutex());
        if (!m_source)
            return;
        auto deliver = [source = m_source, delivery = std::move(delivery)]() mutable {
            // Made on another thread and handed over through Qt's event queue. Taking the lock it was
            // posted under makes the hand-over plain to race detectors, which do not see Qt's own locks.
            {
                const std::lock_guard handedOver(mutex());
            }
            delivery(*source);
        };
        QMetaObject::invokeMethod(m_source, std::move(deliver), Qt::QueuedConnection);
    }

    void close()
    {
        const std::lock_guard lock(mutex());
        m_source = nullptr;
    }

private:
    // One for every channel: its users hold it for no more than a post.
    static std::mutex &mutex()
    {
        static std::mutex shared;
        return shared;
    }

    ThreadedPictureSource *m_source;
};

namespace {

// The progress of a long search: the first notice after this long, then no more often than this.
constexpr qint64 ReachedAfterMs = 300;
constexpr qint64 ReachedEveryMs = 100;

} // namespace

// Pictures to let go of, shared by the source's threads: whichever runs next lets go of them, a search
// before it reads, so that the picture a read-ahead replaces is gone before the next one is decoded.
class ThreadedPictureSource::Releases
{
public:
    void add(QImage picture)
    {
        const std::lock_guard lock(m_mutex);
        m_pictures.append(std::move(picture));
    }
    void drop()
    {
        QList<QImage> pictures;
        const std::lock_guard lock(m_mutex);
        pictures.swap(m_pictures);
    }

private:
    std::mutex m_mutex;
    QList<QImage> m_pictures;
};

ThreadedPictureSource::ThreadedPictureSource(BackgroundWork &work, CancellableLoad load, QObject *parent)
    : QObject(parent)
    , m_work(work)
    , m_load(std::move(load))
    , m_channel(std::make_shared<Channel>(this))
    , m_releases(std::make_shared<Releases>())
{ }

ThreadedPictureSource::~ThreadedPictureSource()
{
    m_channel->close();
    for (const Search &search : std::as_const(m_searches)) {
        search.cancelled->store(true);
        search.asks->cancel();
    }
}

ThreadedPictureSource::CancellableLoad ThreadedPictureSource::defaultLoad()
{
    return [](const QByteArray &nativePath, const PictureLoader::Options &options) {
        return PictureLoader::load(nativePath, options);
    };
}

quint64 ThreadedPictureSource::search(Request request, Handlers handlers)
{
    const quint64 id = ++m_lastReading;
    qCDebug(readingLog, "search %llu: %s over %lld entries from %d%s%s", id,
        request.direction == Direction::FromStart      ? "from the start"
            : request.direction == Direction::Forward  ? "forward"
            : request.direction == Direction::Backward ? "backward"
                                                       : "of the entry alone",
        qlonglong(request.files.size()), int(request.fileNum), request.firstCell ? ", first cell first" : "",
        request.frames ? ", with its frames" : "");
    BackgroundWork::Flag cancelled = m_work.flag(BackgroundWork::Kind::Reading);
    const auto asks = std::make_shared<AskedCells>();
    m_searches.insert(id, {std::move(handlers), cancelled, asks});
    m_work.start(BackgroundWork::Kind::Reading,
        [work = Work {m_channel, id, std::move(cancelled), &m_work, m_releases, asks},
            request = std::move(request), load = m_load] { runSearch(work, request, load); });
    return id;
}

void ThreadedPictureSource::runSearch(const Work &work, const Request &request, const CancellableLoad &load)
{
    work.releases->drop();
    QElapsedTimer clock;
    clock.start();
    qint64 lastReached = -ReachedEveryMs;
    std::shared_ptr<CellGate> gate;
    PictureLoader::Options options; // of the entry being read
    options.cancelled = work.cancelled;
    options.frames = request.frames;

    filesearch::Hooks hooks;
    hooks.reading = [&](int index, const ListedFile &file) {
        const qint64 now = clock.elapsed();
        if (now >= ReachedAfterMs && now - lastReached >= ReachedEveryMs) {
            lastReached = now;
            work.channel->post(
                [id = work.id, index](ThreadedPictureSource &source) { source.deliverReached(id, index); });
        }
        gate.reset();
        options.linesEvery = 0;
        options.lines = nullptr;
        // On one processor the whole picture is the only work worth doing: a first cell decoded apart
        // would make it later. An animation whose frames may be its cells has no first look at a cell of
        // the grid.
        if (!request.firstCell || request.frames || work.owner->processors() < 2 || work.cancelled->load())
            return;
        std::optional<firstcell::Plan> plan = firstcell::plan(file.nativePath, *request.firstCell);
        if (!plan)
            return;
        gate = std::make_shared<CellGate>();
        work.asks->enter(index, file.nativePath, *plan, gate);
        // The cell is decoded before the picture, on this thread: beside the whole picture's decode, which
        // fills the processor's caches, it would take half as long again. The reduced picture for the
        // thumbnail, where the picture is large, is decoded beside the whole, on a third processor.
        if (!runFirstCell(work, index, file.nativePath, {*plan, {*request.firstCell, 0}}, gate))
            return;
        // Once the whole picture's decode has passed the cell shown, the cell is shown from its lines, and
        // the one decoded apart goes: the two are never held together with the whole picture. (A picture
        // stored turned tells no lines: it is turned once decoded.)
        options.linesEvery = plan->cell.height();
        options.lines = [&work, index, gate = gate.get()](const QImage &lines) {
            takeLines(work, index, *gate, lines);
        };
        if (plan->small.isEmpty() || work.owner->processors() < 3)
            return;
        work.owner->start(
            BackgroundWork::Kind::Helper, [work, index, path = file.nativePath, plan = *plan, gate] {
                runSmallPicture(work, index, path, plan, gate);
            });
    };
    hooks.read = [&](int index, const PictureLoader::Result &outcome) {
        if (!gate)
            return;
        work.asks->cancel();
        const std::lock_guard lock(gate->mutex);
        gate->shut();
        if (gate->posted && outcome.status == PictureLoader::Status::InvalidPicture) {
            work.channel->post(
                [id = work.id, index](ThreadedPictureSource &source) { source.deliverRefused(id, index); });
        }
    };
    // A cancelled search passes over the entries it has not read yet, at once, and the decode under way
    // ends at its next read of the file.
    const Load loadUnlessCancelled = [&](const QByteArray &path) {
        if (work.cancelled->load())
            return PictureLoader::Result {PictureLoader::Status::InvalidPicture, {}};
        return load(path, options);
    };

    Result result = filesearch::run(request, loadUnlessCancelled, stampOf, hooks);
    if (work.cancelled->load())
        return; // the picture goes here, not on the window's thread
    // Moved on to its handler, so that nothing of the picture stays behind on the window's thread.
    work.channel->post([id = work.id, result = std::move(result)](ThreadedPictureSource &source) mutable {
        source.deliverDone(id, std::move(result));
    });
}

bool ThreadedPictureSource::runFirstCell(const Work &work, int index, const QByteArray &path,
    const First &first, const std::shared_ptr<CellGate> &gate)
{
    const firstcell::Plan &plan = first.plan;
    if (work.cancelled->load())
        return false;
    const QImage cell = firstcell::decodeCell(path, plan, work.cancelled);
    if (cell.isNull())
        return false;
    const std::lock_guard lock(gate->mutex);
    if (!gate->open || work.cancelled->load())
        return false;
    work.channel->post([id = work.id, index, cell](
                           ThreadedPictureSource &source) { source.deliverFirstCell(id, index, cell); });
    gate->posted = true;
    gate->apart = CellGate::Apart {first.at, plan.cell};
    return true;
}

void ThreadedPictureSource::takeLines(const Work &work, int index, CellGate &gate, const QImage &lines)
{
    const std::lock_guard lock(gate.mutex);
    if (!gate.open || work.cancelled->load())
        return;
    gate.lines = lines;
    if (!gate.apart)
        return;
    const std::optional<Cell> inPicture = gate.inLines(gate.apart->rect);
    if (!inPicture)
        return;
    work.channel->post(
        [id = work.id, index, at = gate.apart->at, cell = *inPicture](
            ThreadedPictureSource &source) { source.deliverCellInPicture(id, index, at, cell); });
    gate.apart.reset();
}

void ThreadedPictureSource::runSmallPicture(const Work &work, int index, const QByteArray &path,
    const firstcell::Plan &plan, const std::shared_ptr<CellGate> &gate)
{
    if (work.cancelled->load())
        return;
    const QImage small = firstcell::decodeSmall(path, plan, work.cancelled);
    if (small.isNull())
        return;
    const std::lock_guard lock(gate->mutex);
    if (!gate->open || work.cancelled->load())
        return;
    work.channel->post([id = work.id, index, small](
                           ThreadedPictureSource &source) { source.deliverSmallPicture(id, index, small); });
}

quint64 ThreadedPictureSource::check(QList<Read> reads, std::function<void(bool unchanged)> done)
{
    const quint64 id = ++m_lastReading;
    m_checks.insert(id, std::move(done));
    m_work.start(BackgroundWork::Kind::Helper,
        [channel = m_channel, releases = m_releases, id, reads = std::move(reads)] {
            releases->drop();
            const bool unchanged = std::all_of(reads.begin(), reads.end(),
                [](const Read &read) { return stampOf(read.nativePath) == read.stamp; });
            channel->post(
                [id, unchanged](ThreadedPictureSource &source) { source.deliverCheck(id, unchanged); });
        });
    return id;
}

void ThreadedPictureSource::cancel(quint64 reading)
{
    if (const auto search = m_searches.constFind(reading); search != m_searches.constEnd()) {
        qCDebug(readingLog, "search %llu cancelled: its decode ends at its next read", reading);
        search->cancelled->store(true);
        search->asks->cancel();
        m_searches.erase(search);
    }
    m_checks.remove(reading);
}

void ThreadedPictureSource::askCell(quint64 reading, int index, cellforesight::Target at)
{
    // On one processor the whole picture is the only work worth doing, as for the first cell.
    const auto search = m_searches.constFind(reading);
    if (search == m_searches.constEnd() || m_work.processors() < 2)
        return;
    search->asks->ask(
        m_work, index, at, search->cancelled,
        [channel = m_channel, id = reading](int index, cellforesight::Target at, const QImage &cell) {
            channel->post([id, index, at, cell](
                              ThreadedPictureSource &source) { source.deliverCell(id, index, at, cell); });
        },
        [channel = m_channel, id = reading](int index, cellforesight::Target at, const Cell &cell) {
            channel->post([id, index, at, cell](ThreadedPictureSource &source) {
                source.deliverCellInPicture(id, index, at, cell);
            });
        });
}

void ThreadedPictureSource::release(QImage picture)
{
    if (picture.isNull())
        return;
    m_releases->add(std::move(picture));
    m_work.start(BackgroundWork::Kind::Helper, [releases = m_releases] { releases->drop(); });
}

void ThreadedPictureSource::releaseFrames(Frames frames)
{
    if (frames.isEmpty())
        return;
    for (Frame &frame : frames)
        m_releases->add(std::exchange(frame.picture, {}));
    m_work.start(BackgroundWork::Kind::Helper, [releases = m_releases] { releases->drop(); });
}

void ThreadedPictureSource::deliverReached(quint64 id, int index)
{
    const auto search = m_searches.constFind(id);
    if (search != m_searches.constEnd() && search->handlers.reached)
        std::function(search->handlers.reached)(index);
}

void ThreadedPictureSource::deliverFirstCell(quint64 id, int index, const QImage &cell)
{
    const auto search = m_searches.constFind(id);
    if (search != m_searches.constEnd() && search->handlers.firstCell)
        std::function(search->handlers.firstCell)(index, cell);
}

void ThreadedPictureSource::deliverCell(quint64 id, int index, cellforesight::Target at, const QImage &cell)
{
    const auto search = m_searches.constFind(id);
    if (search != m_searches.constEnd() && search->handlers.cell)
        std::function(search->handlers.cell)(index, at, cell);
}

void ThreadedPictureSource::deliverCellInPicture(
    quint64 id, int index, cellforesight::Target at, const Cell &cell)
{
    const auto search = m_searches.constFind(id);
    if (search != m_searches.constEnd() && search->handlers.cellInPicture)
        std::function(search->handlers.cellInPicture)(index, at, cell);
    // Not kept by a handler, its share of the whole picture's memory would be the last one here once the
    // decode has ended in a failure.
    release(cell.source);
}

void ThreadedPictureSource::deliverSmallPicture(quint64 id, int index, const QImage &picture)
{
    const auto search = m_searches.constFind(id);
    if (search != m_searches.constEnd() && search->handlers.smallPicture)
        std::function(search->handlers.smallPicture)(index, picture);
}

void ThreadedPictureSource::deliverRefused(quint64 id, int index)
{
    const auto search = m_searches.constFind(id);
    if (search != m_searches.constEnd() && search->handlers.refused)
        std::function(search->handlers.refused)(index);
}

void ThreadedPictureSource::deliverDone(quint64 id, Result result)
{
    qCDebug(readingLog, "search %llu done: %s after %lld reads", id,
        result.index < 0 ? "nothing taken" : qPrintable(u"entry %1 taken"_s.arg(result.index)),
        qlonglong(result.reads.size()));
    const Search search = m_searches.take(id);
    if (!search.handlers.done) {
        releaseLoaded(std::move(result.loaded)); // cancelled after the search posted its end, frames too
        return;
    }
    search.handlers.done(result);
    // The handler has taken a share of what it keeps. This share goes off this thread too: of a picture
    // the handler let go of, it would otherwise be the last one, freed here once the helper drops its own.
    releaseLoaded(std::move(result.loaded));
}

void ThreadedPictureSource::deliverCheck(quint64 id, bool unchanged)
{
    qCDebug(readingLog, "check %llu: the files read ahead are %s", id,
        unchanged ? "unchanged" : "changed, read again");
    const std::function<void(bool)> done = m_checks.take(id);
    if (done)
        done(unchanged);
}
