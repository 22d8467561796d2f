#pragma once

#include "intents/foreseen.h"
#include "viewer/cellgrid.h"

#include <QString>

#include <optional>
#include <vector>

// Where the intents held behind a file's reading will have gone once the file is taken, cut from its
// first cell, and they have run: the cell steps wrap around within the grid, a tick steps while playing,
// a new box text is judged as the grid boxes judge it (corrected to "1") and cuts again, keeping the cell
// index where it exists. The steps are followed up to the first intent that is not foreseen, and up to a
// tick that would go on into the next file.
namespace cellforesight {

struct Target
{
    CellGrid grid;
    qint16 cell = 0;
    bool operator==(const Target &) const = default;
};

struct Start
{
    QString columnsText; // the texts of the two boxes, whose grid the file is cut with
    QString rowsText;
    bool playing = false;
};

// Nothing where the file's own cut would be refused (the texts give no grid).
[[nodiscard]] std::optional<Target> follow(const Start &start, const std::vector<Foreseen> &queued);

} // namespace cellforesight
