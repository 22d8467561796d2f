#include "resources/twips.h"

#include <cmath>

namespace twips {

double perPixel(double logicalDpi)
{
    return logicalDpi > 0 ? PerInch / logicalDpi : 15.0;
}

int roundHalfEven(double value)
{
    // The default floating-point rounding mode is round-to-nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

int toPixels(double twips, double twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QRect toPixels(const QRect &r, double tpp)
{
    return {
        toPixels(r.left(), tpp), toPixels(r.top(), tpp), toPixels(r.width(), tpp), toPixels(r.height(), tpp)};
}

} // namespace twips
