#include "files/readingstate.h"

namespace readingstate {

bool isTransition(ReadingState from, ReadingState to)
{
    using enum ReadingState;
    switch (from) {
    case Idle:
        return to == ReadingAhead || to == Searching;
    case ReadingAhead:
        // its outcome came; a step it serves; a step it does not serve; turned off; restarted elsewhere
        return to == HoldingReadAhead || to == WaitingForReadAhead || to == Searching || to == Idle
            || to == ReadingAhead;
    case HoldingReadAhead:
        return to == CheckingStamps || to == Searching || to == Idle || to == ReadingAhead;
    case Searching:
        return to == Idle; // the step ends with what its search found
    case WaitingForReadAhead:
        // the step ends with the read-ahead's outcome, or searches for itself once the read-ahead went
        return to == Idle || to == Searching;
    case CheckingStamps:
        // unchanged: the step ends with the outcome held; changed, or the read-ahead went: read again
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
