#include "kit/core/ControlColors.h"

#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"

using FlightTheme::withAlpha;

std::vector<DynColor> actionButtonSurface(ActionButtonKind kind, bool hovering, bool highlighted)
{
    if (kind == ActionButtonKind::primary)
        return {withAlpha(SystemColors::black, highlighted ? 0.18 : 0)};
    const bool danger = kind == ActionButtonKind::danger;
    const DynColor base = danger ? Palette::bad : SystemColors::white;
    const DynColor fill = withAlpha(base, highlighted ? 0.16 : hovering ? 0.11 : 0.06);
    DynColor stroke;
    if (danger)
        stroke = withAlpha(Palette::bad, hovering ? 0.75 : 0.42);
    else
        stroke = hovering ? Palette::signalLine : Palette::groupEdge;
    return {fill, stroke};
}

DynColor actionButtonTitleColour(ActionButtonKind kind)
{
    switch (kind) {
    case ActionButtonKind::primary:
        return Palette::onSignal;
    case ActionButtonKind::danger:
        return Palette::bad;
    default:
        return SystemColors::label;
    }
}

KitWeight actionButtonTitleWeight(ActionButtonKind kind)
{
    return kind == ActionButtonKind::primary ? KitWeight::semibold : KitWeight::medium;
}

DynColor permissionRowSurface(bool enabled, bool hovering, bool highlighted)
{
    if (enabled && (hovering || highlighted))
        return highlighted ? Palette::signalLine : Palette::signalWash;
    return withAlpha(Palette::signalWash, 0);
}

TextStyle linkButtonStyle(bool hovering)
{
    return {hovering ? Palette::signalBright : Palette::signalInk, hovering};
}

TextStyle flightTextButtonStyle(bool enabled, bool hovering, bool rowHovering, bool highlighted)
{
    const bool active = enabled && (hovering || rowHovering);
    const bool pressed = enabled && highlighted;
    if (pressed)
        return {Palette::muted, active};
    if (active)
        return {Palette::signalInk, true};
    return {Palette::foreground, false};
}

SidebarItemColours sidebarItemColours(bool current, bool hovering)
{
    SidebarItemColours colours{
        current || hovering ? FlightTheme::text1 : FlightTheme::text2,
        current ? FlightTheme::accent : hovering ? FlightTheme::text1 : FlightTheme::text2,
        std::nullopt,
    };
    if (current)
        colours.background = withAlpha(FlightTheme::accent, 0.11);
    else if (hovering)
        colours.background = FlightTheme::bg2;
    return colours;
}

SwitchColours compactSwitchColours(bool on)
{
    if (on)
        return {Palette::signal, std::nullopt, SystemColors::white, Palette::onSignal};
    return {Palette::neutralWash, Palette::groupEdge, withAlpha(Palette::foreground, 0.7), std::nullopt};
}

TileColours symbolTileColours(const std::optional<DynColor>& tint, bool active)
{
    if (!tint && !active)
        return {Palette::neutralWash, Palette::groupLine, SystemColors::secondaryLabel};
    const DynColor base = tint.value_or(Palette::signal);
    return {withAlpha(base, 0.13), withAlpha(base, 0.42), tint.value_or(Palette::signalBright)};
}

PillColours badgeColours(bool filled)
{
    if (filled)
        return {Palette::signalInk, Palette::signalWash, Palette::signalLine};
    return {SystemColors::secondaryLabel, Palette::neutralWash, Palette::groupLine};
}

PillColours browserStatusColours(bool active)
{
    if (active)
        return {Palette::signalBright, Palette::signalWash, Palette::signalLine};
    return {SystemColors::secondaryLabel, Palette::neutralWash, Palette::groupLine};
}
