#pragma once

#include <QtGlobal>

// The counts of a grid: the divisions across a picture's width and down its height.
struct CellGrid
{
    qint16 columns = 1;
    qint16 rows = 1;
    bool operator==(const CellGrid &) const = default;
};
