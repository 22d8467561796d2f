#include "files/readingstate.h"

namespace readingstate {

bool isTransition(ReadingState from, ReadingState to)
{
    using enum ReadingState;
    switch (from) {
    case Idle:
        return to == ReadingAhead || to == Searching;
    case ReadingAhead:
        // its outcome came, to be held or, beyond the budget, let go of; a step it serves; one it does not
        return to == HoldingReadAhead || to == Idle || to == WaitingForReadAhead || to == Searching;
    case HoldingReadAhead:
        return to == CheckingStamps || to == Searching; // a step it serves; one it does not
    case Searching:
        return to == Idle; // the step ends with what its search found
    case WaitingForReadAhead:
        return to == CheckingStamps; // the read-ahead's outcome came: its files are checked
    case CheckingStamps:
        // unchanged: the step ends with the outcome held; changed: read again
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
        return "checking the read-ahead's stamps";
    }
    return "?";
}

} // namespace readingstate
