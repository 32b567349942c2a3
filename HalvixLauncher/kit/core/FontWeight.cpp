#include "kit/core/FontWeight.h"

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
