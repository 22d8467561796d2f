#pragma once

#include <QString>

// What an intent given to the queue will do, where that is known before it runs: a step between the
// cells of the grid, a tick of the playback timer, or a new text of a grid box. Everything else is
// Unknown, and nothing after it is foreseen. The file being read may show what the steps held behind
// its reading will show, before they run.
struct Foreseen
{
    enum class Kind {
        Unknown,
        Nothing, // changes nothing a cell step depends on: a press, a mouse move, a key's release
        NextCell,
        PreviousCell,
        Tick,
        ColumnsText,
        RowsText,
    };
    Kind kind = Kind::Unknown;
    QString text; // the box's new text, for ColumnsText and RowsText
};
