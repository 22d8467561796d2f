#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace windowtesting {

// A precise timer on the window's thread: the largest time between two of its beats is how long the
// window's thread did not answer while the timer ran. `onBeat`, where given, runs at every beat.
class TimerGap
{
public:
    explicit TimerGap(int intervalMs, std::function<void()> onBeat = {});

    void start();
    void stop();
    // The largest time between two beats so far (or between the start and the first beat), in ms.
    [[nodiscard]] qint64 largestMs() const { return m_largest; }
    // The largest processor time the window's thread spent between two beats, in ms: what it did itself,
    // whatever else the machine ran meanwhile. A loaded machine stretches the gaps between beats, never
    // this.
    [[nodiscard]] qint64 largestBusyMs() const { return m_largestBusy / 1000000; }
    // The time since the start, in ms.
    [[nodiscard]] qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_largest = 0;
    qint64 m_lastBusy = 0; // ns of the thread's processor time
    qint64 m_largestBusy = 0;
};

} // namespace windowtesting
