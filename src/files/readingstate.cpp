#include "files/readingstate.h"

namespace readingstate {

bool isTransition(ReadingState from, ReadingState to)
{
    using enum ReadingState;
    switch (from) {
    case Idle:
        return to == ReadingAhead || to == Searching;
    case ReadingAhead:
        // its outcome came, kept or let go of beside the other held; or let go of with nothing else held;
        // a step it serves; a step the other, held, serves; a step neither serves
        return to == HoldingReadAhead || to == Idle || to == WaitingForReadAhead || to == CheckingStamps
            || to == Searching;
    case HoldingReadAhead:
        // the previous file's search starts; a step one of them serves; a step neither serves
        return to == ReadingAhead || to == CheckingStamps || to == Searching;
    case Searching:
        return to == Idle; // the step ends with what its search found
    case WaitingForReadAhead:
        return to == CheckingStamps; // the neighbour's outcome came: its files are checked
    case CheckingStamps:
        // unchanged: the step ends with the neighbour's outcome; changed: read again
        return to == Idle || to == Searching;
    }
    return false;
}

const char *nameOf(ReadingState state)
{
    switch (state) {
    case ReadingState::Idle:
        return "idle";
    case ReadingState::ReadingAhead:
        return "reading ahead";
    case ReadingState::HoldingReadAhead:
        return "holding the read-ahead";
    case ReadingState::Searching:
        return "searching";
    case ReadingState::WaitingForReadAhead:
        return "waiting for the read-ahead";
    case ReadingState::CheckingStamps:
        return "checking the neighbour's stamps";
    }
    return "?";
}

} // namespace readingstate
