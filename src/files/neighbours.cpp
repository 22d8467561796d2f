/*
 * Keeps up to two search outcomes, one per direction, within memory limits. A search is registered
 * by start() after makeRoomToRead() has weighed the sizes, keep() stores its outcome and evicts
 * what no longer fits, and take() hands it to a step that serving() matched. An entry without a
 * result is still being read, and the methods share that convention. Pictures that are dropped go
 * to the picture source for release, while taken ones pass to the caller.
 */
#include "files/neighbours.h"

#include "diagnostics/logcategories.h"
#include "viewer/filecells.h"

namespace {

// An empty slot or a search still under way counts as 0 bytes, so the limits see a picture only
// once its outcome is stored.
qint64 bytesOf(const std::optional<Neighbours::Neighbour> &neighbour)
{
    if (!neighbour || !neighbour->result)
        return 0;
    return bytesHeld(neighbour->result->loaded.picture, neighbour->result->loaded.frames);
}

const char *nameOf(PictureSource::Direction direction)
{
    return direction == PictureSource::Direction::Backward ? "previous" : "next";
}

} // namespace

bool Neighbours::holdsOutcome() const
{
    return (m_next && m_next->result) || (m_previous && m_previous->result);
}

bool Neighbours::isReading() const
{
    return (m_next && !m_next->result) || (m_previous && !m_previous->result);
}

Neighbours::Neighbour *Neighbours::reading()
{
    for (std::optional<Neighbour> *neighbour : {&m_next, &m_previous}) {
        if (*neighbour && !(*neighbour)->result)
            return &**neighbour;
    }
    return nullptr;
}

// Generation, starting file, direction and frames must all agree, or the outcome could belong to
// another list or position. The match may still be unread, so check its result before take().
Neighbours::Neighbour *Neighbours::serving(const PictureSource::Request &request, quint64 listGeneration)
{
    for (std::optional<Neighbour> *neighbour : {&m_next, &m_previous}) {
        if (*neighbour && (*neighbour)->direction == request.direction
            && (*neighbour)->listGeneration == listGeneration && (*neighbour)->from == request.fileNum
            && (*neighbour)->frames == request.frames)
            return &**neighbour;
    }
    return nullptr;
}

void Neighbours::start(const PictureSource::Request &search, quint64 listGeneration)
{
    Q_ASSERT(!isReading());
    Q_ASSERT(search.direction == Direction::Forward || search.direction == Direction::Backward);
    std::optional<Neighbour> &neighbour = slot(search.direction);
    Q_ASSERT(!neighbour);
    neighbour = Neighbour {search.direction, listGeneration, search.fileNum, search.frames, std::nullopt};
}

// The argument may be the held entry itself: it is dead after the reset, so the result is moved
// out first.
PictureSource::Result Neighbours::take(const Neighbour &neighbour)
{
    std::optional<Neighbour> &held = slot(neighbour.direction);
    Q_ASSERT(held && held->result);
    PictureSource::Result result = std::move(*held->result);
    held.reset();
    return result;
}

// Entries are compared by address, so a copy of a neighbour would not protect it.
void Neighbours::letGoOfAllBut(const Neighbour *kept)
{
    for (std::optional<Neighbour> *neighbour : {&m_next, &m_previous}) {
        if (*neighbour && &**neighbour != kept)
            letGoOf(*neighbour);
    }
}

bool Neighbours::makeRoomToRead(Direction direction, qint64 shownBytes, Direction towards)
{
    if (direction != towards) {
        // This one counted at the size shown, and after a step back (this is the next file, read first) the
        // previous one still to be read too.
        const qint64 unread = direction == Direction::Forward ? 2 : 1;
        // With 40 MiB shown and nothing held, a forward read against the user's way counts 40 + 2
        // * 40 = 120 MiB and may start; at 45 MiB it counts 135 and may not.
        return shownBytes + heldBytes() + unread * shownBytes <= BothSidesLimit;
    }
    std::optional<Neighbour> &other =
        slot(direction == Direction::Backward ? Direction::Forward : Direction::Backward);
    if (shownBytes + heldBytes() > Budget / 2 && other) {
        qCDebug(readingLog, "the %s file read ahead is let go of: the %s one comes first",
            nameOf(other->direction), nameOf(direction));
        letGoOf(other);
    }
    return shownBytes + heldBytes() <= Budget / 2;
}

bool Neighbours::keep(PictureSource::Result found, qint64 shownBytes, Direction towards)
{
    Neighbour *read = reading();
    Q_ASSERT(read);
    // Copied now, since the evictions below may reset the entry that `read` points to.
    const Direction direction = read->direction;
    read->result = std::move(found);
    const Direction away = towards == Direction::Backward ? Direction::Forward : Direction::Backward;
    // The total is taken anew before each eviction: 100 MiB shown with 300 ahead and 150 behind
    // makes 550, so the one behind goes and the 400 left fit.
    for (const Direction goes : {away, towards}) {
        if (shownBytes + heldBytes() <= Budget)
            break;
        if (std::optional<Neighbour> &neighbour = slot(goes); neighbour) {
            qCDebug(readingLog, "the %s file read ahead is let go of: beyond the budget", nameOf(goes));
            letGoOf(neighbour);
        }
    }
    if (std::optional<Neighbour> &behind = slot(away); behind && shownBytes + heldBytes() > BothSidesLimit) {
        qCDebug(
            readingLog, "the %s file read ahead is let go of: beyond the limit of both sides", nameOf(away));
        letGoOf(behind);
    }
    return slot(direction).has_value();
}

qint64 Neighbours::heldBytes() const
{
    return bytesOf(m_next) + bytesOf(m_previous);
}

void Neighbours::letGoOf(std::optional<Neighbour> &neighbour)
{
    // A size above 0 also proves that a result exists to move from.
    if (bytesOf(neighbour) > 0) // a search that found nothing holds nothing
        m_source.releaseLoaded(std::move(neighbour->result->loaded));
    neighbour.reset();
}
