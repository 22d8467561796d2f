#pragma once

// The states of the file list's reading. A step is the reading that the running intent waits for; the
// read-ahead is the searches forward and then backward from FileNum made, once nothing else is read, before a
// step needs them: the next file and the previous one (files/neighbours.h). At most one reading of the
// picture source is under way in any state, and at most three pictures are held: the one shown and its two
// neighbours.
enum class ReadingState {
    Idle, // nothing read, nothing held
    ReadingAhead, // no step; a neighbour's search is under way, the other neighbour may be held
    HoldingReadAhead, // no step; one neighbour or both held for the step onto it that will want it
    Searching, // a step waits for a search of its own
    WaitingForReadAhead, // a step waits for the neighbour's search under way, which is the very search it
                         // needs
    CheckingStamps, // a step waits while the files the neighbour it takes read are checked for a change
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
[[nodiscard]] constexpr bool readsAhead(ReadingState state)
{
    return state == ReadingState::ReadingAhead || state == ReadingState::WaitingForReadAhead;
}
[[nodiscard]] constexpr bool holdsReadAheadOutcome(ReadingState state)
{
    return state == ReadingState::HoldingReadAhead || state == ReadingState::CheckingStamps;
}

// For the reading log.
[[nodiscard]] const char *nameOf(ReadingState state);

} // namespace readingstate
