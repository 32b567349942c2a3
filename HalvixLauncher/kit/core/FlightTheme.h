#pragma once
// Colours and easing of the flight home, the sidebar and the window shell. The alpha of an appearance colour
// applies only under the light appearance; the dark value is always opaque.
#include "kit/core/CubicBezier.h"
#include "kit/core/DynamicColor.h"

namespace FlightTheme {

namespace detail {
constexpr DynColor color(std::uint32_t dark, std::uint32_t light, double lightAlpha = 1.0)
{
    return {rgbaFromHex(dark), rgbaFromHex(light, lightAlpha)};
}
} // namespace detail

inline constexpr DynColor bg0 = detail::color(0x0B0F14, 0xF6F5F1);
inline constexpr DynColor bg1 = detail::color(0x11161D, 0xFFFFFE);
inline constexpr DynColor bg2 = detail::color(0x161C25, 0xEBEAE4);
inline constexpr DynColor bg3 = detail::color(0x1C2430, 0xEBEAE4);
inline constexpr DynColor border = detail::color(0x1F2A37, 0x11151A, 0.102);
inline constexpr DynColor borderStrong = detail::color(0x2B3A4C, 0x11151A, 0.278);
inline constexpr DynColor text1 = detail::color(0xE6EDF3, 0x11151A);
inline constexpr DynColor text2 = detail::color(0x9AA7B4, 0x56606B);
inline constexpr DynColor text3 = detail::color(0x5C6B7A, 0x666F7A);
inline constexpr DynColor accent = detail::color(0x22D3EE, 0x00796D);
inline constexpr DynColor accent2 = detail::color(0x2DD4BF, 0x00796D);
inline constexpr DynColor coreHighlight = detail::color(0xF0FDFF, 0x00796D);
inline constexpr DynColor warn = detail::color(0xF5B544, 0x8F4D27);
inline constexpr DynColor warnText = detail::color(0xF7CA7A, 0x8F4D27);
inline constexpr DynColor err = detail::color(0xF05D5E, 0xB3261E);
inline constexpr DynColor ok = detail::color(0x34D399, 0x00796D);
inline constexpr DynColor dangerText = detail::color(0xF58A8B, 0xB3261E);

// The sidebar's collapse and selection-indicator animations and the flight home's toast.
inline constexpr CubicBezier easing{0.22, 1.0, 0.36, 1.0};

// Component-wise blend (1 - t)·a + t·b under each appearance; t is clamped to 0...1.
DynColor mix(const DynColor& a, const DynColor& b, double t);
// The colour with its alpha replaced by alpha clamped to 0...1, still following the appearance.
DynColor withAlpha(const DynColor& colour, double alpha);
// The colour with its alpha multiplied by share clamped to 0...1: a lighter version of a colour that is already
// translucent in one appearance (the light hairlines), where withAlpha would make it stronger there.
DynColor faded(const DynColor& colour, double share);

} // namespace FlightTheme
