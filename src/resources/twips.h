#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Control geometry is written in twips (1/1440 inch). The screen decides how many twips make a pixel:
// 1440 / logical dpi, which is 15 at 96 dpi.
namespace twips {

constexpr double PerInch = 1440.0;

[[nodiscard]] double perPixel(double logicalDpi);

// Nearest whole number with halves going to the even neighbour (7.5 -> 8, 6.5 -> 6).
[[nodiscard]] int roundHalfEven(double value);

[[nodiscard]] int toPixels(double twips, double twipsPerPixel);
[[nodiscard]] QRect toPixels(const QRect &twipsRect, double twipsPerPixel);

} // namespace twips
