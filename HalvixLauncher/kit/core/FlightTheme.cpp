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

DynColor faded(const DynColor& colour, double share)
{
    DynColor out = colour;
    out.dark.a *= clampUnit(share);
    out.light.a *= clampUnit(share);
    return out;
}

} // namespace FlightTheme
