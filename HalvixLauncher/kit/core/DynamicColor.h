#pragma once
// Colours that follow the appearance they are drawn under. A colour is a pair of sRGB values (dark, light)
// resolved at paint time, so blending and alpha changes stay exact per side.
#include <cstdint>

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// 0xRRGGBB with each byte divided by 255.
constexpr Rgba rgbaFromHex(std::uint32_t rgb, double alpha = 1.0)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}
double clampUnit(double value);
// Component-wise (1 - t)·a + t·b of red, green, blue and alpha; t is clamped to 0...1.
Rgba blendRgba(const Rgba& a, const Rgba& b, double t);

// The appearances a view can be drawn under.
enum class Appearance {
    aqua,
    darkAqua,
    vibrantLight,
    vibrantDark,
    highContrastAqua,
    highContrastDarkAqua,
    highContrastVibrantLight,
    highContrastVibrantDark,
};

// Best match among dark aqua and aqua, in that order; anything that is not a dark appearance matches aqua.
bool bestMatchIsDarkAqua(Appearance appearance);

struct DynColor {
    Rgba dark;
    Rgba light;

    static constexpr DynColor fixed(Rgba value) { return {value, value}; }
    Rgba resolve(Appearance appearance) const { return bestMatchIsDarkAqua(appearance) ? dark : light; }
    friend bool operator==(const DynColor&, const DynColor&) = default;
};
