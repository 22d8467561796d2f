/*
 * Measures how long a thread kept its timer waiting: each beat takes the wall clock and the
 * thread's processor time and keeps the largest step of either since the beat before.
 */
#include "timergap.h"

#include <ctime>

namespace windowtesting {

namespace {

qint64 threadBusyNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

TimerGap::TimerGap(int intervalMs, std::function<void()> onBeat)
{
    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setInterval(intervalMs);
    QObject::connect(&m_beat, &QTimer::timeout, &m_beat, [this, onBeat = std::move(onBeat)] {
        const qint64 now = m_clock.elapsed();
        m_largest = qMax(m_largest, now - m_last);
        m_last = now;
        const qint64 busy = threadBusyNs();
        m_largestBusy = qMax(m_largestBusy, busy - m_lastBusy);
        m_lastBusy = busy;
        // Runs after both readings, so its own time counts towards the next gap.
        if (onBeat)
            onBeat();
    });
}

void TimerGap::start()
{
    // Beats are timed from the restart of m_clock, so 0 stands for the start itself.
    m_last = 0;
    m_largest = 0;
    m_lastBusy = threadBusyNs();
    m_largestBusy = 0;
    m_clock.start();
    m_beat.start();
}

void TimerGap::stop()
{
    // The time since the last beat counts as well: a thread still busy at the end has not answered.
    if (m_beat.isActive()) {
        m_largest = qMax(m_largest, m_clock.elapsed() - m_last);
        m_largestBusy = qMax(m_largestBusy, threadBusyNs() - m_lastBusy);
    }
    m_beat.stop();
}

} // namespace windowtesting
