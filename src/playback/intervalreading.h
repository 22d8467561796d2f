#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The playback interval, typed in seconds.
namespace intervalreading {

constexpr float MinimumSeconds = 0.1f;

// The text read as a single-precision number in the locale, or nothing (empty, no number, out of range).
[[nodiscard]] std::optional<float> readSeconds(const QString &text, const QLocale &locale = QLocale());

// True when the text holds a number of at least 0.1, both sides taken in single precision.
[[nodiscard]] bool acceptable(const QString &text, const QLocale &locale = QLocale());

// Milliseconds for the timer: seconds x 1000 in double precision, ties to even (0.1875 -> 188), or
// nothing when the count does not fit the timer's signed 32-bit interval.
[[nodiscard]] std::optional<int> milliseconds(const QString &text, const QLocale &locale = QLocale());

// The text written back in place of a rejected one: one half with the locale's decimal mark.
[[nodiscard]] QString fallbackText(const QLocale &locale = QLocale());

// The rules of the interval box: the text it holds once it has judged a new one (the text, or the fallback
// where it is not acceptable), and the interval the timer then has (the text's milliseconds, or the one it
// had where the timer cannot take them).
[[nodiscard]] QString boxText(const QString &text, const QLocale &locale = QLocale());
[[nodiscard]] int timerInterval(const QString &text, int previousMs, const QLocale &locale = QLocale());

// The text for a spinner value counted in tenths of a second, in general format (5 -> "0.5", 10 -> "1").
[[nodiscard]] QString spinnerText(int tenths, const QLocale &locale = QLocale());

} // namespace intervalreading
