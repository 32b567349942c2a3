#include "kit/core/FlightTheme.h"

namespace FlightTheme {

DynColor mix(const DynColor& a, const DynColor& b, double t)
{
    return {blendRgba(a.dark, b.dark, t), blendRgba(a.light, b.light, t)};
}

DynColor withAlpha(const DynColor& colour, double alpha)
{
    DynColor out = colour;
    out.dark.a = out.light.a = clampUnit(alpha);
    return out;
}

} // namespace FlightTheme
