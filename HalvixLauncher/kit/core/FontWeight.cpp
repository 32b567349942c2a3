#include "kit/core/FontWeight.h"

#include <algorithm>

std::string monoStyleSuffix(KitWeight weight)
{
    if (weight >= KitWeight::bold)
        return "Bold";
    if (weight >= KitWeight::semibold)
        return "SemiBold";
    if (weight >= KitWeight::medium)
        return "Medium";
    return "Regular";
}

std::optional<FontFace> chooseMonoFace(KitWeight weight, const std::function<bool(const FontFace&)>& installed)
{
    const std::string style = monoStyleSuffix(weight);
    for (const char* family : {"JetBrains Mono", "SF Mono"}) {
        FontFace face{family, style};
        if (installed(face))
            return face;
    }
    return std::nullopt;
}

int nearestHeavierWeight(int wanted, const std::vector<int>& installed)
{
    int heavier = 0, heaviest = 0;
    for (int weight : installed) {
        heaviest = std::max(heaviest, weight);
        if (weight >= wanted && (heavier == 0 || weight < heavier))
            heavier = weight;
    }
    if (heavier != 0)
        return heavier;
    return heaviest != 0 ? heaviest : wanted;
}
