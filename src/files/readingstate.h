#pragma once

// The states of the file list's reading. A step is the reading that the running intent waits for; the
// read-ahead is the search forward from FileNum made, once nothing else is read, before a step needs it. At
// most one reading of the picture source is under way in any state, and at most two pictures are held: the
// one shown and the one read ahead.
enum class ReadingState {
    Idle, // nothing read, nothing held
    ReadingAhead, // no step; the read-ahead's search is under way
    HoldingReadAhead, // no step; the read-ahead's outcome is held for the step forward that will want it
    Searching, // a step waits for a search of its own
    WaitingForReadAhead, // a step waits for the read-ahead under way, which is the very search it needs
    CheckingStamps, // a step waits while the files the held read-ahead read are checked for a change
};

namespace readingstate {

// Whether the reading may go from one state to the other.
[[nodiscard]] bool isTransition(ReadingState from, ReadingState to);

// What each state holds.
[[nodiscard]] constexpr bool hasStep(ReadingState state)
{
    return state == ReadingState::Searching || state == ReadingState::WaitingForReadAhead
        || state == ReadingState::CheckingStamps;
}
[[nodiscard]] constexpr bool hasReadAhead(ReadingState state)
{
    return state != ReadingState::Idle && state != ReadingState::Searching;
}
[[nodiscard]] constexpr bool holdsReadAheadOutcome(ReadingState state)
{
    return state == ReadingState::HoldingReadAhead || state == ReadingState::CheckingStamps;
}

// For the reading log.
[[nodiscard]] const char *nameOf(ReadingState state);

} // namespace readingstate
