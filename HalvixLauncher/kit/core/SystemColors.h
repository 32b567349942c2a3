#pragma once
// The platform's semantic text colours, fixed here so every run draws the same.
#include "kit/core/DynamicColor.h"

namespace SystemColors {

inline constexpr DynColor label{rgbaFromHex(0xFFFFFF, 0.85), rgbaFromHex(0x000000, 0.85)};
inline constexpr DynColor secondaryLabel{rgbaFromHex(0xFFFFFF, 0.55), rgbaFromHex(0x000000, 0.50)};
inline constexpr DynColor tertiaryLabel{rgbaFromHex(0xFFFFFF, 0.25), rgbaFromHex(0x000000, 0.26)};
inline constexpr DynColor white = DynColor::fixed(rgbaFromHex(0xFFFFFF));
inline constexpr DynColor black = DynColor::fixed(rgbaFromHex(0x000000));
inline constexpr DynColor clear = DynColor::fixed(rgbaFromHex(0x000000, 0));

} // namespace SystemColors
