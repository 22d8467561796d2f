/*
 * Decodes the rest of an animation into memory, within bounds on frame count, bytes and time.
 * Frames are handed out only with the outcome Read; every other outcome returns an empty list, so
 * a partly read animation is not passed on.
 */
#include "reading/animationframes.h"

#include <QImageReader>

namespace animationframes {

Reading readRest(QImageReader &reader, const QImage &first, const QDeadlineTimer &deadline,
    const std::atomic_bool *cancelled, qint64 maxBytes)
{
    const int count = reader.supportsAnimation() ? reader.imageCount() : 1;
    if (count <= 1 || first.isNull())
        return {};
    const qint64 frameBytes = first.sizeInBytes();
    // Dividing avoids overflowing the product: frames of 4,000,000 bytes allow 134 within 512 MiB,
    // and 135 are refused.
    if (count > MaxFrames || frameBytes <= 0 || qint64(count) > maxBytes / frameBytes)
        return {Outcome::TooMany, {}};
    Reading reading;
    reading.frames.reserve(count);
    // The delay is taken before the loop reads on and moves the reader to another frame.
    reading.frames.append({first, reader.nextImageDelay()});
    qint64 total = frameBytes;
    for (int index = 1; index < count; ++index) {
        if (cancelled && cancelled->load())
            return {Outcome::Cancelled, {}};
        if (deadline.hasExpired())
            return {Outcome::OutOfTime, {}};
        QImage frame;
        if (!reader.read(&frame) || frame.size() != first.size())
            return {Outcome::Broken, {}};
        // A reader may give a frame in another format than the first: the bytes are counted as they come.
        total += frame.sizeInBytes();
        if (total > maxBytes)
            return {Outcome::TooMany, {}};
        reading.frames.append({frame, reader.nextImageDelay()});
    }
    // Catches a cancel during the last decode; the deadline is not checked again, so a complete
    // set is kept.
    if (cancelled && cancelled->load())
        return {Outcome::Cancelled, {}};
    reading.outcome = Outcome::Read;
    return reading;
}

} // namespace animationframes
