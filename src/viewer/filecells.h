#pragma once

#include "viewer/pictureclip.h"

#include <QImage>
#include <QList>

#include <optional>

// One frame of an animation: the whole picture, as the reader composes it on the animation's canvas, and
// the time it stands before the next one, as the file gives it.
struct Frame
{
    QImage picture;
    int delayMs = 0;
};
using Frames = QList<Frame>;

// The bytes a file's picture and its frames (where they were read) hold; a frame that shares the picture's
// pixels (the first, as the reader gave it) counts once.
[[nodiscard]] qint64 bytesHeld(const QImage &picture, const std::optional<Frames> &frames);

// The cells of the file shown: cut from its one picture by the cutter's grid, or, for an animation shown
// frame by frame, its frames in order, one cell each, each with its own delay. The viewer shows them,
// playback times them and the exports write them, whichever they are.
class FileCells
{
public:
    FileCells() = default;
    // The cells of the cutter's last grid.
    explicit FileCells(const PictureClip &clip);
    // The frames as cells; they must all be of one size.
    explicit FileCells(Frames frames);

    [[nodiscard]] bool isFrames() const { return m_isFrames; }
    [[nodiscard]] int count() const;
    // Cell n, or nothing when n lies outside the cells.
    [[nodiscard]] std::optional<Cell> cell(int index) const;
    [[nodiscard]] QList<Cell> all() const;
    // How long cell n stands when played at the frames' own pace, held to playedDelayMs(); nothing for a
    // cell cut by the grid, which has no time of its own.
    [[nodiscard]] std::optional<int> delayMs(int index) const;
    // Every frame's delay as it is played, in order; empty for cells cut by the grid.
    [[nodiscard]] QList<int> delaysMs() const;
    // The cutter, for cells cut by the grid.
    [[nodiscard]] const PictureClip &clip() const { return m_clip; }

    // A frame's delay as it is played: as browsers do, a delay under 20 ms (many files give 0, meaning
    // "as fast as you can") stands for 100 ms.
    [[nodiscard]] static int playedDelayMs(int delayMs);

private:
    PictureClip m_clip;
    Frames m_frames;
    bool m_isFrames = false;
};
