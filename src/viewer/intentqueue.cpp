/*
 * Runs posted intents one at a time in order. post() queues and drain() runs the front until an
 * intent calls wait(), which halts the loop once that intent returns. The function wait() returns
 * restarts it through resume(), while a drop cancels the wait.
 */
#include "viewer/intentqueue.h"

#include <QPointer>

#include <algorithm>

void IntentQueue::post(Kind kind, std::function<void()> intent)
{
    if (kind == Kind::Drop)
        abandonForDrop();
    const auto tick = [](const Queued &queued) {
        return queued.kind == Kind::Tick;
    };
    if (kind == Kind::Tick && std::any_of(m_queued.begin(), m_queued.end(), tick))
        return;
    m_queued.push_back({kind, std::move(intent)});
    drain();
}

std::function<void()> IntentQueue::wait(std::function<void()> abandon)
{
    m_waiting = ++m_lastWait;
    m_abandon = std::move(abandon);
    return [queue = QPointer<IntentQueue>(this), wait = m_waiting] {
        if (queue)
            queue->resume(wait);
    };
}

void IntentQueue::abandonForDrop()
{
    if (m_waiting != 0) {
        // Zeroed before the callback runs, so a late resume() with the old number no longer
        // matches.
        m_waiting = 0;
        const std::function<void()> abandon = std::move(m_abandon);
        m_abandon = {};
        if (abandon)
            abandon();
    }
    std::erase_if(m_queued, [](const Queued &queued) { return queued.kind != Kind::Setting; });
}

void IntentQueue::resume(quint64 wait)
{
    if (wait != m_waiting)
        return; // abandoned, or resumed already
    m_waiting = 0;
    m_abandon = {};
    drain();
}

void IntentQueue::drain()
{
    // An intent that posts or resumes while it runs leaves the rest to the loop that runs it.
    if (m_running)
        return;
    while (m_waiting == 0 && !m_queued.empty()) {
        // Taken off the queue first, since the intent may post and change m_queued.
        Queued next = std::move(m_queued.front());
        m_queued.pop_front();
        m_running = true;
        next.intent();
        m_running = false;
    }
    // Intents that finish without waiting emit no idleChanged, as this runs only after the loop.
    updateIdle();
}

void IntentQueue::updateIdle()
{
    const bool idle = !m_running && m_waiting == 0 && m_queued.empty();
    if (idle == m_idle)
        return;
    m_idle = idle;
    Q_EMIT idleChanged(idle);
}
