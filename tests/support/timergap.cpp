#include "timergap.h"

namespace windowtesting {

TimerGap::TimerGap(int intervalMs, std::function<void()> onBeat)
{
    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setInterval(intervalMs);
    QObject::connect(&m_beat, &QTimer::timeout, &m_beat, [this, onBeat = std::move(onBeat)] {
        const qint64 now = m_clock.elapsed();
        m_largest = qMax(m_largest, now - m_last);
        m_last = now;
        if (onBeat)
            onBeat();
    });
}

void TimerGap::start()
{
    m_last = 0;
    m_largest = 0;
    m_clock.start();
    m_beat.start();
}

void TimerGap::stop()
{
    // The time since the last beat counts as well: a thread still busy at the end has not answered.
    if (m_beat.isActive())
        m_largest = qMax(m_largest, m_clock.elapsed() - m_last);
    m_beat.stop();
}

} // namespace windowtesting
