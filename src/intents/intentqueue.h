#pragma once

#include "intents/foreseen.h"

#include <QObject>

#include <deque>
#include <functional>
#include <vector>

// The order in which the events of the window reach the rules. The rules are written as if every event
// were handled to its end, the reading of a file included, before the next one: this queue keeps that
// true while files are read off the window's thread. An event runs at once when nothing waits. Once one
// has started a reading (wait()), everything given after it waits, and runs in the order it came, each
// to its end, when the reading is over. The window gives its held input here too (clicks, keys, typing),
// so that a box's text changes only when its keys are delivered.
//
// Ticks of the playback timer are the one exception to first come, first served: as a window system
// delivers timer messages only once no other message waits, a tick that comes while anything waits runs
// after everything else given, and of the ticks that come meanwhile only one is kept.
class IntentQueue : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Runs the intent now, when nothing waits; otherwise after everything given before it. An intent given
    // while a queued one runs is part of that one's handling: it runs at once, or, if that one has started
    // a reading meanwhile, right after it, before the intents queued behind.
    // `foreseen` says what it will do, where the one who gives it knows (see foreseen()).
    void post(std::function<void()> intent, Foreseen foreseen = {});
    // A tick of the playback timer.
    void postTick(std::function<void()> tick);
    // The rest of the handling of the intent that waits now, given when its reading ends: it runs before
    // everything queued behind that intent.
    void postNext(std::function<void()> intent);

    // Called by the intent that runs now when it starts a reading: the intents given from then on wait
    // until the returned function has been called.
    [[nodiscard]] std::function<void()> wait();

    // Whether an intent given now would wait.
    [[nodiscard]] bool holdsBack() const { return m_waiting != 0 || (m_running == 0 && !m_queued.empty()); }
    // Nothing runs, waits or is queued.
    [[nodiscard]] bool isIdle() const { return m_idle; }
    // What the intents queued will do, in the order they will run (the tick that waits last), as far as
    // they were foreseen when given.
    [[nodiscard]] std::vector<Foreseen> foreseen() const;

Q_SIGNALS:
    void idleChanged(bool idle);
    // An intent was queued behind those that wait.
    void queued();

private:
    void run(const std::function<void()> &intent);
    void resume(quint64 wait);
    void drain();
    void updateIdle();

    struct Queued
    {
        std::function<void()> intent;
        Foreseen foreseen;
    };
    std::deque<Queued> m_queued;
    std::function<void()> m_tick; // the one tick that waits, if any
    int m_running = 0; // intents on the stack
    bool m_draining = false;
    std::size_t m_insertAt = 0; // where an intent given by the queued one that runs now is queued
    quint64 m_waiting = 0; // the wait in force, 0 when none
    quint64 m_lastWait = 0;
    bool m_idle = true;
};
