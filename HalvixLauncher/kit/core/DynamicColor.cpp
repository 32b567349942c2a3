#include "kit/core/DynamicColor.h"

#include <algorithm>
#include <cmath>

double clampUnit(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

Rgba blendRgba(const Rgba& a, const Rgba& b, double t)
{
    const double u = clampUnit(t);
    auto lerp = [u](double x, double y) { return (1 - u) * x + u * y; };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

bool bestMatchIsDarkAqua(Appearance appearance)
{
    switch (appearance) {
    case Appearance::darkAqua:
    case Appearance::vibrantDark:
    case Appearance::highContrastDarkAqua:
    case Appearance::highContrastVibrantDark:
        return true;
    default:
        return false;
    }
}
