#pragma once

#include "viewer/cellgrid.h"

#include <QLocale>
#include <QString>

#include <optional>

// A grid count typed into a box: a number in the user's locale, blanks around it and a fractional part
// accepted, rounded to the nearest integer with halves to the even neighbour (2.5 -> 2, 3.5 -> 4), and
// required to fit a signed 16-bit integer. Empty text and text that is no number give nothing.
[[nodiscard]] std::optional<qint16> readCount(const QString &text, const QLocale &locale = QLocale());

// The product of two counts, or nothing when it leaves the signed 16-bit range.
[[nodiscard]] std::optional<qint16> multiplyCounts(qint16 a, qint16 b);

// The rule of the grid boxes: a text is a usable count when it reads as a count of at least 1; any other
// text is corrected to "1". usableCount() gives the count, or nothing where the box corrects the text;
// boxCount() the count the box stands for once it has judged the text.
[[nodiscard]] std::optional<qint16> usableCount(const QString &text, const QLocale &locale = QLocale());
[[nodiscard]] qint16 boxCount(const QString &text, const QLocale &locale = QLocale());

// The grid the two boxes' texts cut: both counts at least 1 and their product a count too; nothing where
// the texts give no grid.
[[nodiscard]] std::optional<CellGrid> gridOfTexts(
    const QString &columnsText, const QString &rowsText, const QLocale &locale = QLocale());
