#pragma once

#include <QObject>

#include <deque>
#include <functional>

// The order in which the intents of the window reach the rules. An intent runs at once when nothing is
// pending. One that arrives while an earlier intent waits for a file to be read waits behind it, and the
// waiting intents then run in the order they came, each to its end (the readings it waits for included)
// before the next: what is shown and counted is what the same intents give one after the other without
// any wait. A drop is the exception: it abandons the reading waited for and the steps queued behind it.
class IntentQueue : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Setting, // a change of a grid box, play and stop: kept when a drop comes
        Step, // a cell or file step, the reset: about the list being read, dropped when a drop comes
        Tick, // a playback tick: a step, of which one at most waits (a timer blocked in a handler fires once)
        Drop, // abandons the reading waited for and the steps, ticks and drops queued; runs after the
              // settings
    };

    using QObject::QObject;

    void post(Kind kind, std::function<void()> intent);

    // Called by the intent that runs now when it has started a reading: it ends, and the intents behind it
    // run, only once the returned function is called. When a drop abandons it, `abandon` runs instead and
    // a later call of the returned function does nothing.
    [[nodiscard]] std::function<void()> wait(std::function<void()> abandon);

    // Nothing runs, waits or is queued.
    [[nodiscard]] bool isIdle() const { return m_idle; }

Q_SIGNALS:
    void idleChanged(bool idle);

private:
    struct Queued
    {
        Kind kind;
        std::function<void()> intent;
    };

    void abandonForDrop();
    void resume(quint64 wait);
    void drain();
    void updateIdle();

    std::deque<Queued> m_queued;
    bool m_running = false; // an intent is on the stack
    quint64 m_waiting = 0; // the wait in force, 0 when none
    quint64 m_lastWait = 0;
    std::function<void()> m_abandon;
    bool m_idle = true;
};
