/*
 * Reads box texts in layers: readCount parses and bounds the number, usableCount adds the lower
 * limit of 1, and boxCount puts 1 in place of a refused text. gridOfTexts builds on readCount
 * instead, so a bad text yields no grid rather than a corrected one.
 */
#include "viewer/countreading.h"

#include <cmath>
#include <limits>

std::optional<qint16> readCount(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // ties to even in the default rounding mode
    // Checked after rounding and before the cast, which is undefined for a value out of range:
    // 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and is refused.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

std::optional<qint16> multiplyCounts(qint16 a, qint16 b)
{
    const int product = int(a) * int(b);
    if (product < std::numeric_limits<qint16>::min() || product > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(product);
}

std::optional<qint16> usableCount(const QString &text, const QLocale &locale)
{
    const std::optional<qint16> count = readCount(text, locale);
    if (!count || *count < 1)
        return std::nullopt;
    return count;
}

qint16 boxCount(const QString &text, const QLocale &locale)
{
    return usableCount(text, locale).value_or(qint16(1));
}

std::optional<CellGrid> gridOfTexts(
    const QString &columnsText, const QString &rowsText, const QLocale &locale)
{
    const std::optional<qint16> columns = readCount(columnsText, locale);
    const std::optional<qint16> rows = readCount(rowsText, locale);
    // Two usable counts can still give no grid: 200 x 200 is 40000, above 32767.
    if (!columns || !rows || *columns < 1 || *rows < 1 || !multiplyCounts(*columns, *rows))
        return std::nullopt;
    return CellGrid {*columns, *rows};
}
