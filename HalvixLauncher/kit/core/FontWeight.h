#pragma once
// Font weights the kit names, ordered from light to heavy.
#include <functional>
#include <optional>
#include <string>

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
