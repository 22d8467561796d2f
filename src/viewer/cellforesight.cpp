/*
 * Replays queued intents, in order, on copies of the box texts and on a grid and cell index of its
 * own, so nothing outside changes. The texts give the first grid; each intent then moves the index
 * or cuts the grid again, and the result is where the replay stopped.
 */
#include "viewer/cellforesight.h"

#include "viewer/countreading.h"

#include <optional>

namespace cellforesight {

std::optional<Target> follow(const Start &start, const std::vector<Foreseen> &queued)
{
    QString columnsText = start.columnsText;
    QString rowsText = start.rowsText;
    const std::optional<CellGrid> first = gridOfTexts(columnsText, rowsText);
    if (!first)
        return std::nullopt;
    Target target {*first, 0};
    for (const Foreseen &intent : queued) {
        // Counted anew for each intent, since a box text before it may have changed the grid.
        const int cells = int(target.grid.columns) * int(target.grid.rows);
        switch (intent.kind) {
        case Foreseen::Kind::Unknown:
            return target;
        case Foreseen::Kind::Nothing:
            break;
        case Foreseen::Kind::NextCell:
            target.cell = target.cell + 1 >= cells ? 0 : qint16(target.cell + 1);
            break;
        case Foreseen::Kind::PreviousCell:
            target.cell = target.cell == 0 ? qint16(cells - 1) : qint16(target.cell - 1);
            break;
        case Foreseen::Kind::Tick:
            if (!start.playing)
                break; // a tick behind a stop is no tick
            // Unlike NextCell, a tick on the last cell does not wrap: the intents behind it stay
            // unread.
            if (target.cell + 1 >= cells)
                return target; // the next file
            ++target.cell;
            break;
        case Foreseen::Kind::ColumnsText:
        case Foreseen::Kind::RowsText: {
            // Kept even if the grid is refused, so a later text for the other box is combined with
            // it.
            const QString judged = usableCount(intent.text) ? intent.text : QStringLiteral("1");
            (intent.kind == Foreseen::Kind::ColumnsText ? columnsText : rowsText) = judged;
            // A grid that cannot be cut leaves the cut and the cell as they were.
            if (const std::optional<CellGrid> grid = gridOfTexts(columnsText, rowsText)) {
                target.grid = *grid;
                // From 4 x 3 to 4 x 2, cell 10 goes to 0 while cell 5 stays.
                if (target.cell >= int(grid->columns) * int(grid->rows))
                    target.cell = 0;
            }
            break;
        }
        }
    }
    return target;
}

} // namespace cellforesight
