#pragma once

#include <QStringView>

// The order in which a file manager lists names: runs of digits by their value (b1, b2, b10), the rest by
// its letters whatever their case. It depends on no locale, so that a list comes out the same everywhere.
// Names that differ only in the zeros before a number or in case follow each other: fewer zeros first,
// then by their code points. Digits of any script count by their value (full-width ones included).
namespace naturalorder {

// Negative, 0 or positive as a sorts before, with or after b; 0 only for equal texts.
[[nodiscard]] int compare(QStringView a, QStringView b);

[[nodiscard]] inline bool less(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

} // namespace naturalorder
