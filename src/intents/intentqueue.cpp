#include "intents/intentqueue.h"

#include <QPointer>

void IntentQueue::post(std::function<void()> intent, Foreseen foreseen)
{
    if (!holdsBack()) {
        run(intent);
        return;
    }
    if (m_draining && m_running > 0) {
        // Given by the intent that runs now, after it started a reading: the rest of its handling.
        m_queued.insert(m_queued.begin() + std::ptrdiff_t(m_insertAt++), {std::move(intent), foreseen});
    } else {
        m_queued.push_back({std::move(intent), std::move(foreseen)});
    }
    updateIdle();
    Q_EMIT queued();
}

void IntentQueue::postTick(std::function<void()> tick)
{
    if (holdsBack() || m_tick) {
        m_tick = std::move(tick); // one tick waits at most, as a timer message is made once
        updateIdle();
        Q_EMIT queued();
        return;
    }
    run(tick);
}

void IntentQueue::postNext(std::function<void()> intent)
{
    if (!holdsBack()) {
        run(intent);
        return;
    }
    m_queued.push_front({std::move(intent), {}});
    updateIdle();
}

std::function<void()> IntentQueue::wait()
{
    m_waiting = ++m_lastWait;
    updateIdle();
    return [queue = QPointer<IntentQueue>(this), wait = m_waiting] {
        if (queue)
            queue->resume(wait);
    };
}

void IntentQueue::run(const std::function<void()> &intent)
{
    ++m_running;
    intent();
    --m_running;
    drain();
}

void IntentQueue::resume(quint64 wait)
{
    if (wait != m_waiting)
        return; // resumed already
    m_waiting = 0;
    drain();
}

void IntentQueue::drain()
{
    // A reading that ends while an intent runs, or an intent that ends inside the loop below, leaves the
    // rest to the loop that is already running.
    if (m_draining || m_running > 0) {
        updateIdle();
        return;
    }
    m_draining = true;
    while (m_waiting == 0) {
        std::function<void()> next;
        if (!m_queued.empty()) {
            next = std::move(m_queued.front().intent);
            m_queued.pop_front();
        } else if (m_tick) {
            next = std::exchange(m_tick, {});
        } else {
            break;
        }
        m_insertAt = 0;
        ++m_running;
        next();
        --m_running;
    }
    m_draining = false;
    updateIdle();
}

void IntentQueue::updateIdle()
{
    const bool idle = m_running == 0 && m_waiting == 0 && m_queued.empty() && !m_tick;
    if (idle == m_idle)
        return;
    m_idle = idle;
    Q_EMIT idleChanged(idle);
}

std::vector<Foreseen> IntentQueue::foreseen() const
{
    std::vector<Foreseen> all;
    all.reserve(m_queued.size() + 1);
    for (const Queued &queued : m_queued)
        all.push_back(queued.foreseen);
    if (m_tick)
        all.push_back({Foreseen::Kind::Tick, {}});
    return all;
}
