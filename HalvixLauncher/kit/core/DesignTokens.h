#pragma once
#include "kit/core/CubicBezier.h"
#include "kit/core/DynamicColor.h"

namespace DesignTokens {

// Colour transitions of kit controls and the text fades of text buttons.
inline constexpr CubicBezier easeOut{0.2, 0.8, 0.2, 1.0};
// Separators of the live feed's rows.
inline constexpr DynColor nightHairline = DynColor::fixed(rgbaFromHex(0xF6F5F1, 13 / 255.0));
// Hairlines of the flight home.
inline constexpr DynColor nightHomeLine = DynColor::fixed(rgbaFromHex(0xF6F5F1, 71 / 255.0));

} // namespace DesignTokens
