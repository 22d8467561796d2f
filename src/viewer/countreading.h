#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// A grid count typed into a box: a number in the user's locale, blanks around it and a fractional part
// accepted, rounded to the nearest integer with halves to the even neighbour (2.5 -> 2, 3.5 -> 4), and
// required to fit a signed 16-bit integer. Empty text and text that is no number give nothing.
[[nodiscard]] std::optional<qint16> readCount(const QString &text, const QLocale &locale = QLocale());

// The product of two counts, or nothing when it leaves the signed 16-bit range.
[[nodiscard]] std::optional<qint16> multiplyCounts(qint16 a, qint16 b);

// The count a grid box stands for once its rules have judged its text: the count read, or 1 where the
// text is no count or one below 1 (the box then reads "1").
[[nodiscard]] qint16 boxCount(const QString &text, const QLocale &locale = QLocale());
