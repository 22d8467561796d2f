/*
 * Runs jobs on three thread pools, one for each kind, and stops them through shared flags. A job
 * holds its flag; the owner keeps only a weak reference, through which cancel() sets it. That
 * interrupts nothing by itself: a job still queued runs all the same and has to look at its flag.
 */
#include "background/backgroundwork.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

// A process held by taskset to two of eight processors gets 2; if the affinity cannot be read,
// Qt's count is used.
int usableProcessors()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, QThread::idealThreadCount());
}

} // namespace

BackgroundWork::BackgroundWork()
    : m_reading(new QThreadPool)
    , m_helpers(new QThreadPool)
    , m_exports(new QThreadPool)
    , m_processors(usableProcessors())
{
    m_reading->setMaxThreadCount(1); // one decode of the largest picture at a time: 1 GiB and its copy
    m_helpers->setMaxThreadCount(3);
    m_exports->setMaxThreadCount(1);
    // Five threads at most, made as they are first needed and kept: none comes and goes while the program
    // runs.
    for (QThreadPool *pool : {m_reading, m_helpers, m_exports})
        pool->setExpiryTimeout(-1);
}

BackgroundWork::~BackgroundWork()
{
    finish();
    delete m_reading; // waits for what finish() left
    delete m_helpers;
    delete m_exports;
}

QThreadPool &BackgroundWork::pool(Kind kind) const
{
    switch (kind) {
    case Kind::Reading:
        return *m_reading;
    case Kind::Helper:
        return *m_helpers;
    case Kind::Export:
        break;
    }
    return *m_exports;
}

BackgroundWork::Flag BackgroundWork::flag(Kind kind)
{
    auto made = std::make_shared<std::atomic_bool>(false);
    const std::lock_guard lock(m_mutex);
    // Flags that no job holds any more are dropped here, which keeps the list short.
    std::erase_if(m_flags, [](const auto &held) { return held.second.expired(); });
    // Decided under the lock finish() takes: a flag is either listed before its cancel() calls or
    // made already set.
    if (m_finished)
        made->store(true);
    else
        m_flags.emplace_back(kind, made);
    return made;
}

void BackgroundWork::start(Kind kind, std::function<void()> job)
{
    pool(kind).start(std::move(job));
}

void BackgroundWork::cancel(Kind kind)
{
    const std::lock_guard lock(m_mutex);
    for (const auto &[heldKind, held] : m_flags) {
        if (heldKind != kind)
            continue;
        if (const Flag flag = held.lock())
            flag->store(true);
    }
}

bool BackgroundWork::finish(int exportGraceMs, int totalMs)
{
    const QDeadlineTimer end(totalMs);
    {
        // The lock must end with this block, as cancel() takes the same non-recursive mutex.
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    cancel(Kind::Reading);
    cancel(Kind::Helper);
    // With 500 and 700, a save has 500 ms to end by itself; once it is cancelled, the three waits
    // below share the remaining 200 ms.
    m_exports->waitForDone(std::min(exportGraceMs, totalMs));
    cancel(Kind::Export);
    const auto waitFor = [&end](QThreadPool *pool) {
        return pool->waitForDone(int(std::max<qint64>(0, end.remainingTime())));
    };
    const bool exportsDone = waitFor(m_exports);
    const bool readingsDone = waitFor(m_reading);
    const bool helpersDone = waitFor(m_helpers);
    return exportsDone && readingsDone && helpersDone;
}

bool BackgroundWork::isBusy() const
{
    return m_reading->activeThreadCount() > 0 || m_helpers->activeThreadCount() > 0
        || m_exports->activeThreadCount() > 0;
}
