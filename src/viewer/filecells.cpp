/*
 * Serves cells from either the cutter's grid or a list of frames, as the constructor used fixes in
 * m_isFrames. all() and delaysMs() walk the indices below count() and dereference each result
 * unchecked. Both lookups must therefore give a value for every such index.
 */
#include "viewer/filecells.h"

qint64 bytesHeld(const QImage &picture, const std::optional<Frames> &frames)
{
    qint64 bytes = picture.sizeInBytes();
    for (const Frame &frame : frames.value_or(Frames())) {
        // Equal cache keys mean shared pixels: a 400-byte picture with one sharing frame and one
        // separate 400-byte frame gives 800.
        if (frame.picture.cacheKey() != picture.cacheKey())
            bytes += frame.picture.sizeInBytes();
    }
    return bytes;
}

FileCells::FileCells(const PictureClip &clip)
    : m_clip(clip)
{ }

FileCells::FileCells(Frames frames)
    : m_frames(std::move(frames))
    , m_isFrames(true)
{ }

int FileCells::count() const
{
    return m_isFrames ? int(m_frames.size()) : m_clip.cellCount();
}

std::optional<Cell> FileCells::cell(int index) const
{
    if (!m_isFrames)
        return m_clip.cell(index);
    if (index < 0 || index >= m_frames.size())
        return std::nullopt;
    const QImage &picture = m_frames.at(index).picture;
    return Cell {picture, picture.rect()};
}

QList<Cell> FileCells::all() const
{
    QList<Cell> cells;
    cells.reserve(count());
    for (int index = 0; index < count(); ++index)
        cells.append(*cell(index));
    return cells;
}

std::optional<int> FileCells::delayMs(int index) const
{
    if (!m_isFrames || index < 0 || index >= m_frames.size())
        return std::nullopt;
    return playedDelayMs(m_frames.at(index).delayMs);
}

QList<int> FileCells::delaysMs() const
{
    QList<int> delays;
    // The bound is 0 for grid cells, whose delayMs() is empty.
    for (int index = 0; index < (m_isFrames ? count() : 0); ++index)
        delays.append(*delayMs(index));
    return delays;
}

int FileCells::playedDelayMs(int delayMs)
{
    // 19 becomes 100, 20 stays 20.
    return delayMs < 20 ? 100 : delayMs;
}
