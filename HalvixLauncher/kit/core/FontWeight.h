#pragma once
// Font weights the kit names, ordered from light to heavy.
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class KitWeight { regular, medium, semibold, bold };

// A face asked for by family and style (the style names the installed font files use).
struct FontFace {
    std::string family;
    std::string style;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// "Bold", "SemiBold", "Medium" or "Regular" for the weight.
std::string monoStyleSuffix(KitWeight weight);

// The monospaced face for a weight: JetBrains Mono, then SF Mono, each in the weight's style; none when
// neither is installed (the caller then takes the platform's fixed-pitch font of that weight).
std::optional<FontFace> chooseMonoFace(KitWeight weight, const std::function<bool(const FontFace&)>& installed);

// The weight to ask for when `wanted` (a CSS-style weight, 100...900) has no face of its own: the lightest
// installed weight at least as heavy, else the heaviest installed one; `wanted` itself when none is known.
int nearestHeavierWeight(int wanted, const std::vector<int>& installed);
