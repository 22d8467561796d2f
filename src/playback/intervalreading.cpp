/*
 * Turns typed seconds into the interval box's text and the timer's milliseconds. Both go through
 * readSeconds, so they judge the same number. Their limits differ: the box wants at least 0.1,
 * while the timer's count may be anything from 0 to the largest int.
 */
#include "playback/intervalreading.h"

#include <cmath>
#include <limits>

namespace intervalreading {

std::optional<float> readSeconds(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const float seconds = locale.toFloat(text.trimmed(), &ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

bool acceptable(const QString &text, const QLocale &locale)
{
    // A typed 0.1 rounds to the same float as MinimumSeconds and passes.
    const auto seconds = readSeconds(text, locale);
    return seconds && *seconds >= MinimumSeconds;
}

std::optional<int> milliseconds(const QString &text, const QLocale &locale)
{
    const auto seconds = readSeconds(text, locale);
    if (!seconds)
        return std::nullopt;
    const double ms = std::nearbyint(double(*seconds) * 1000.0); // ties to even in the default mode
    // Checked while still a double, since converting a value outside int's range is undefined.
    if (ms < 0 || ms > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(ms);
}

QString fallbackText(const QLocale &locale)
{
    return locale.toString(0.5);
}

QString spinnerText(int tenths, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide the binary error of the division, and 'g' drops trailing
    // zeros.
    return plain.toString(tenths / 10.0, 'g', 15);
}

QString boxText(const QString &text, const QLocale &locale)
{
    return acceptable(text, locale) ? text : fallbackText(locale);
}

int timerInterval(const QString &text, int previousMs, const QLocale &locale)
{
    return milliseconds(text, locale).value_or(previousMs);
}

} // namespace intervalreading
