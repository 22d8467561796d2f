#pragma once

#include "files/picturesource.h"

#include <optional>

// The files read ahead beside the one shown: the next one (read forward from FileNum) and the previous one
// (read backward), each with where its search started and, once the search has ended, its outcome; and the
// rules of the memory budget over them. At most one of the two is being read at a time; what they hold is
// let go of through the picture source, away from the window's thread.
class Neighbours
{
public:
    using Direction = PictureSource::Direction;

    // The bytes of pictures held at most: those of the file shown (its picture, and its frames where they
    // were read) and those of the files read ahead together.
    static constexpr qint64 Budget = qint64(512) << 20;
    // The neighbour on the other side of the user's way is held only while the picture shown and both
    // neighbours take at most this together. Peak memory while stepping through a folder must stay within
    // twice that of viewing one picture: beside a photograph of 24 MP (69 MiB at 3 bytes a pixel) only the
    // neighbour ahead fits, while small pictures (bursts, sprite sheets) get both.
    static constexpr qint64 BothSidesLimit = qint64(128) << 20;

    struct Neighbour
    {
        Direction direction = Direction::Forward; // Forward: the next file; Backward: the previous one
        quint64 listGeneration = 0;
        qint16 from = 0;
        bool frames = false; // whether it was read with the frames of an animation
        std::optional<PictureSource::Result> result;
    };

    explicit Neighbours(PictureSource &source)
        : m_source(source)
    { }

    [[nodiscard]] bool isEmpty() const { return !m_next && !m_previous; }
    // Whether one of them is being read (its search under way, no outcome yet).
    [[nodiscard]] bool isReading() const;
    // Whether one of them holds its outcome.
    [[nodiscard]] bool holdsOutcome() const;

    // The one being read, if any.
    [[nodiscard]] Neighbour *reading();
    // The one whose search is the very one a step's request makes, if any.
    [[nodiscard]] Neighbour *serving(const PictureSource::Request &request, quint64 listGeneration);

    // A search in `direction` starts; there is none in that direction yet.
    void start(const PictureSource::Request &search, quint64 listGeneration);
    // The outcome of `neighbour`, which no longer is read ahead.
    [[nodiscard]] PictureSource::Result take(const Neighbour &neighbour);
    // Lets go of every one but `kept` (of none but it, when it is null).
    void letGoOfAllBut(const Neighbour *kept = nullptr);

    // The budget. Whether a search in `direction` may start beside the picture shown, of `shownBytes`, and
    // what is held: the neighbour in the user's direction `towards` only while they take at most half of
    // the budget, so that one of the size shown fits; short of it, a neighbour held on the other side goes
    // first. The one on the other side only while they stay within BothSidesLimit with that one, and the
    // one ahead where it is still to be read (after a step back), counted at the size shown.
    [[nodiscard]] bool makeRoomToRead(Direction direction, qint64 shownBytes, Direction towards);
    // The outcome of the one being read has come: it is kept, and what does not fit beside the picture shown
    // is let go of, the one farther from the user's direction first; that one also where the picture shown
    // and both neighbours take more than BothSidesLimit. Whether it was kept.
    bool keep(PictureSource::Result found, qint64 shownBytes, Direction towards);

private:
    [[nodiscard]] std::optional<Neighbour> &slot(Direction direction)
    {
        return direction == Direction::Backward ? m_previous : m_next;
    }
    [[nodiscard]] qint64 heldBytes() const;
    void letGoOf(std::optional<Neighbour> &neighbour);

    PictureSource &m_source;
    std::optional<Neighbour> m_next;
    std::optional<Neighbour> m_previous;
};
