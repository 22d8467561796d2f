#pragma once

#include <QThreadPool>

#include <algorithm>
#include <type_traits>
#include <vector>

// Makes the frames 0 .. count - 1 of an animation on all cores, a few at a time so that only those are held,
// and hands each one over in order. Stops at the first frame that hand refuses, and says whether all went.
template<typename Make, typename Hand>
bool makeFramesInOrder(qsizetype count, Make make, Hand hand)
{
    using Frame = std::invoke_result_t<Make, qsizetype>;
    QThreadPool pool;
    const qsizetype batch = 2 * qsizetype(std::max(1, pool.maxThreadCount()));
    std::vector<Frame> frames;
    for (qsizetype first = 0; first < count; first += batch) {
        frames.assign(size_t(std::min(batch, count - first)), Frame {});
        for (size_t i = 0; i < frames.size(); ++i)
            pool.start([&frames, &make, first, i] { frames[i] = make(first + qsizetype(i)); });
        pool.waitForDone();
        for (size_t i = 0; i < frames.size(); ++i) {
            if (!hand(first + qsizetype(i), frames[i]))
                return false;
        }
    }
    return true;
}
