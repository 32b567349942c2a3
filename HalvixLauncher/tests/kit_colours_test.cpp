// Colour tables of the kit, their resolution per appearance, and blending.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/core/DesignTokens.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"

namespace {

struct Expected {
    const char* name;
    DynColor colour;
    std::uint32_t dark;
    double darkAlpha;
    std::uint32_t light;
    double lightAlpha;
};

void expectRgba(const Rgba& actual, std::uint32_t hex, double alpha, const std::string& where)
{
    EXPECT_NEAR(actual.r * 255, (hex >> 16) & 0xFF, 1e-9) << where;
    EXPECT_NEAR(actual.g * 255, (hex >> 8) & 0xFF, 1e-9) << where;
    EXPECT_NEAR(actual.b * 255, hex & 0xFF, 1e-9) << where;
    EXPECT_NEAR(actual.a, alpha, 1e-9) << where;
}

const Expected table[] = {
    {"Palette.base", Palette::base, 0x0D1117, 1, 0x0D1117, 1},
    {"Palette.baseDeep", Palette::baseDeep, 0x070A0F, 1, 0x070A0F, 1},
    {"Palette.signal", Palette::signal, 0x01C5B2, 1, 0x01C5B2, 1},
    {"Palette.signalBright", Palette::signalBright, 0x34DFCE, 1, 0x34DFCE, 1},
    {"Palette.onSignal", Palette::onSignal, 0x0D1117, 1, 0x0D1117, 1},
    {"Palette.foreground", Palette::foreground, 0xF6F5F1, 1, 0x11151A, 1},
    {"Palette.muted", Palette::muted, 0x9AA5B1, 1, 0x56606B, 1},
    {"Palette.signalInk", Palette::signalInk, 0x34DFCE, 1, 0x00796D, 1},
    {"Palette.signalWash", Palette::signalWash, 0x01C5B2, 0.12, 0x01C5B2, 0.12},
    {"Palette.signalLine", Palette::signalLine, 0x01C5B2, 0.38, 0x01C5B2, 0.38},
    {"Palette.bad", Palette::bad, 0xFF8A80, 1, 0xB3261E, 1},
    {"Palette.amber", Palette::amber, 0xF0B46B, 1, 0x8F4D27, 1},
    {"Palette.groupLine", Palette::groupLine, 0xF6F5F1, 0.28, 0x11151A, 0.28},
    {"Palette.groupEdge", Palette::groupEdge, 0xF6F5F1, 0.36, 0x11151A, 0.36},
    {"Palette.neutralWash", Palette::neutralWash, 0x1E2630, 1, 0xEBEAE4, 1},
    {"FlightTheme.bg0", FlightTheme::bg0, 0x0B0F14, 1, 0xF6F5F1, 1},
    {"FlightTheme.bg1", FlightTheme::bg1, 0x11161D, 1, 0xFFFFFE, 1},
    {"FlightTheme.bg2", FlightTheme::bg2, 0x161C25, 1, 0xEBEAE4, 1},
    {"FlightTheme.bg3", FlightTheme::bg3, 0x1C2430, 1, 0xEBEAE4, 1},
    {"FlightTheme.border", FlightTheme::border, 0x1F2A37, 1, 0x11151A, 0.102},
    {"FlightTheme.borderStrong", FlightTheme::borderStrong, 0x2B3A4C, 1, 0x11151A, 0.278},
    {"FlightTheme.text1", FlightTheme::text1, 0xE6EDF3, 1, 0x11151A, 1},
    {"FlightTheme.text2", FlightTheme::text2, 0x9AA7B4, 1, 0x56606B, 1},
    {"FlightTheme.text3", FlightTheme::text3, 0x5C6B7A, 1, 0x666F7A, 1},
    {"FlightTheme.accent", FlightTheme::accent, 0x22D3EE, 1, 0x00796D, 1},
    {"FlightTheme.accent2", FlightTheme::accent2, 0x2DD4BF, 1, 0x00796D, 1},
    {"FlightTheme.coreHighlight", FlightTheme::coreHighlight, 0xF0FDFF, 1, 0x00796D, 1},
    {"FlightTheme.warn", FlightTheme::warn, 0xF5B544, 1, 0x8F4D27, 1},
    {"FlightTheme.warnText", FlightTheme::warnText, 0xF7CA7A, 1, 0x8F4D27, 1},
    {"FlightTheme.err", FlightTheme::err, 0xF05D5E, 1, 0xB3261E, 1},
    {"FlightTheme.ok", FlightTheme::ok, 0x34D399, 1, 0x00796D, 1},
    {"FlightTheme.dangerText", FlightTheme::dangerText, 0xF58A8B, 1, 0xB3261E, 1},
    {"DesignTokens.nightHairline", DesignTokens::nightHairline, 0xF6F5F1, 13 / 255.0, 0xF6F5F1, 13 / 255.0},
    {"DesignTokens.nightHomeLine", DesignTokens::nightHomeLine, 0xF6F5F1, 71 / 255.0, 0xF6F5F1, 71 / 255.0},
};

// Every appearance with whether its best match is dark aqua.
const std::pair<Appearance, bool> appearances[] = {
    {Appearance::aqua, false},
    {Appearance::darkAqua, true},
    {Appearance::vibrantLight, false},
    {Appearance::vibrantDark, true},
    {Appearance::highContrastAqua, false},
    {Appearance::highContrastDarkAqua, true},
    {Appearance::highContrastVibrantLight, false},
    {Appearance::highContrastVibrantDark, true},
};

TEST(KitColours, EveryMemberResolvesToItsValueUnderEveryAppearance)
{
    for (const Expected& row : table) {
        for (const auto& [appearance, dark] : appearances) {
            const std::string where = std::string(row.name) + " under appearance " + std::to_string(int(appearance));
            if (dark)
                expectRgba(row.colour.resolve(appearance), row.dark, row.darkAlpha, where);
            else
                expectRgba(row.colour.resolve(appearance), row.light, row.lightAlpha, where);
        }
    }
}

TEST(KitColours, MixClampsItsFractionAndBlendsEachAppearance)
{
    const DynColor a = Palette::dynamic(0x000000, 0xFFFFFF, 1.0);
    const DynColor b = Palette::dynamic(0xFF0000, 0x0000FF, 0.5);
    struct Case {
        double t;
        Rgba dark, light;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 1}, {1, 1, 1, 1}},
        {0.5, {0.5, 0, 0, 0.75}, {0.5, 0.5, 1, 0.75}},
        {1, {1, 0, 0, 0.5}, {0, 0, 1, 0.5}},
        {1.4, {1, 0, 0, 0.5}, {0, 0, 1, 0.5}},
        {-0.5, {0, 0, 0, 1}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const DynColor mixed = FlightTheme::mix(a, b, c.t);
        EXPECT_EQ(mixed.resolve(Appearance::darkAqua), c.dark) << "t=" << c.t;
        EXPECT_EQ(mixed.resolve(Appearance::aqua), c.light) << "t=" << c.t;
    }
}

TEST(KitColours, WithAlphaReplacesAlphaClampedAndKeepsFollowingTheAppearance)
{
    const struct {
        double alpha, expected;
    } cases[] = {{0.11, 0.11}, {-0.2, 0}, {1.7, 1}, {0, 0}};
    for (const auto& c : cases) {
        const DynColor faded = FlightTheme::withAlpha(FlightTheme::accent, c.alpha);
        expectRgba(faded.resolve(Appearance::darkAqua), 0x22D3EE, c.expected, "dark " + std::to_string(c.alpha));
        expectRgba(faded.resolve(Appearance::aqua), 0x00796D, c.expected, "light " + std::to_string(c.alpha));
    }
}

TEST(KitColours, FadedScalesTheAlphaEachAppearanceHas)
{
    // The border is opaque when dark and at 0.102 when light: faded keeps the light hairline fainter than the dark.
    const DynColor hairline = FlightTheme::faded(FlightTheme::border, 0.7);
    expectRgba(hairline.resolve(Appearance::darkAqua), 0x1F2A37, 0.7, "dark");
    expectRgba(hairline.resolve(Appearance::aqua), 0x11151A, 0.102 * 0.7, "light");
    expectRgba(FlightTheme::faded(FlightTheme::border, 1.5).resolve(Appearance::aqua), 0x11151A, 0.102, "clamped");
}

} // namespace
