#pragma once
// Colours of the settings pages and of the kit's controls. The alpha of an appearance colour applies under
// both appearances.
#include "kit/core/DynamicColor.h"

namespace Palette {

// Dark value first, light value second.
constexpr DynColor dynamic(std::uint32_t dark, std::uint32_t light, double alpha = 1.0)
{
    return {rgbaFromHex(dark, alpha), rgbaFromHex(light, alpha)};
}

inline constexpr DynColor base = DynColor::fixed(rgbaFromHex(0x0D1117));
inline constexpr DynColor baseDeep = DynColor::fixed(rgbaFromHex(0x070A0F));
inline constexpr DynColor signal = DynColor::fixed(rgbaFromHex(0x01C5B2));
inline constexpr DynColor signalBright = DynColor::fixed(rgbaFromHex(0x34DFCE));
inline constexpr DynColor onSignal = DynColor::fixed(rgbaFromHex(0x0D1117));
inline constexpr DynColor foreground = dynamic(0xF6F5F1, 0x11151A);
inline constexpr DynColor muted = dynamic(0x9AA5B1, 0x56606B);
inline constexpr DynColor signalInk = dynamic(0x34DFCE, 0x00796D);
inline constexpr DynColor signalWash = DynColor::fixed(rgbaFromHex(0x01C5B2, 0.12));
inline constexpr DynColor signalLine = DynColor::fixed(rgbaFromHex(0x01C5B2, 0.38));
inline constexpr DynColor bad = dynamic(0xFF8A80, 0xB3261E);
inline constexpr DynColor amber = dynamic(0xF0B46B, 0x8F4D27);
inline constexpr DynColor groupLine = dynamic(0xF6F5F1, 0x11151A, 0.28);
inline constexpr DynColor groupEdge = dynamic(0xF6F5F1, 0x11151A, 0.36);
inline constexpr DynColor neutralWash = dynamic(0x1E2630, 0xEBEAE4);

} // namespace Palette
