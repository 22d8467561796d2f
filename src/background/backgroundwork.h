#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;

// The one owner of the work done off the window's thread: searches through the dropped files and the
// decodes they make, the helpers beside them (a first cell, a stamp check, a picture let go of), exports
// and grid guesses. Each job runs on a thread of its kind and may hold a cancellation flag of this owner;
// the file device that a decode reads through fails its reads once the flag is set, so that a cancelled
// decode ends in milliseconds. finish() cancels what is left and waits for it, exports last: a save
// under way is given the time to end before it is cancelled (and then removes what it wrote).
class BackgroundWork
{
public:
    enum class Kind {
        Reading, // searches and the decodes in them: one at a time, as the largest takes a GiB
        Helper, // short jobs beside a reading: a first cell, a stamp check, a release
        Export, // saving files and guessing grids: one at a time
    };
    using Flag = std::shared_ptr<std::atomic_bool>;

    BackgroundWork();
    // Cancels everything as finish() does, and waits for every thread to end. An owner that must not wait
    // longer than finish() lets keeps an unfinished one alive for the rest of the process instead.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // A cancellation flag for a job of that kind, set when the owner cancels work of that kind.
    [[nodiscard]] Flag flag(Kind kind);
    // Runs the job on a thread of its kind.
    void start(Kind kind, std::function<void()> job);

    // Cancels every job of the kind that holds one of its flags.
    void cancel(Kind kind);
    // Cancels readings and helpers at once, lets exports run for up to `exportGraceMs`, then cancels them,
    // and waits until `totalMs` have passed since the call. True when every thread has ended; otherwise
    // the threads still at work are left to the end of the process.
    bool finish(int exportGraceMs = 500, int totalMs = 700);
    // Whether any job is still at work.
    [[nodiscard]] bool isBusy() const;
    // The processors this process may run on (its affinity, as `taskset` sets it), taken once at the
    // start: work beside a reading pays only where a processor is there to do it.
    [[nodiscard]] int processors() const { return m_processors; }

private:
    [[nodiscard]] QThreadPool &pool(Kind kind) const;

    QThreadPool *m_reading;
    QThreadPool *m_helpers;
    QThreadPool *m_exports;
    mutable std::mutex m_mutex;
    std::vector<std::pair<Kind, std::weak_ptr<std::atomic_bool>>> m_flags;
    bool m_finished = false;
    int m_processors;
};
