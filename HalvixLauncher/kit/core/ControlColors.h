#pragma once
// Which colours the kit's controls draw in each of their states.
#include <optional>
#include <vector>

#include "kit/core/DynamicColor.h"
#include "kit/core/FontWeight.h"

enum class ActionButtonKind { primary, secondary, ghost, danger };

// primary: one colour, the press overlay. The others: fill, then border.
std::vector<DynColor> actionButtonSurface(ActionButtonKind kind, bool hovering, bool highlighted);
DynColor actionButtonTitleColour(ActionButtonKind kind);
KitWeight actionButtonTitleWeight(ActionButtonKind kind);

// The wash behind a settings row.
DynColor permissionRowSurface(bool enabled, bool hovering, bool highlighted);

struct TextStyle {
    DynColor colour;
    bool underlined = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};
TextStyle linkButtonStyle(bool hovering);
TextStyle flightTextButtonStyle(bool enabled, bool hovering, bool rowHovering, bool highlighted);

struct SidebarItemColours {
    DynColor name;
    DynColor icon;
    std::optional<DynColor> background;
};
SidebarItemColours sidebarItemColours(bool current, bool hovering);

struct SwitchColours {
    DynColor track;
    std::optional<DynColor> trackStroke;
    DynColor knob;
    std::optional<DynColor> knobStroke;
};
SwitchColours compactSwitchColours(bool on);

struct TileColours {
    DynColor background;
    DynColor border;
    DynColor symbol;
};
TileColours symbolTileColours(const std::optional<DynColor>& tint, bool active);

struct PillColours {
    DynColor text;
    DynColor background;
    DynColor border;
};
PillColours badgeColours(bool filled);
PillColours browserStatusColours(bool active);
