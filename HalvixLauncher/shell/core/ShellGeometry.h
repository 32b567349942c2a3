#pragma once
// The main window's geometry rules: its first size, the sandbox width, where the window buttons sit, and the
// sidebar's width, collapse rule and selection indicator. Points throughout, top-left origin.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace ShellGeometry {

inline constexpr double kTitleStripHeight = 38;
inline constexpr QSizeF kMinimumContentSize{700, 560};
inline constexpr QSizeF kTopologyPreviewSize{1000, 760};
// Windows narrower than this start (and, without a manual choice, stay) with the sidebar collapsed.
inline constexpr double kCollapseBelowWidth = 880;
inline constexpr double kCollapsedSidebarWidth = 56;
inline constexpr double kDefaultSidebarWidth = 220;

// The content size of a new main window on a screen with this visible frame (none: no screen at all).
QSizeF initialContentSize(const std::optional<QRectF>& visibleFrame);

// The sandbox's HALVIX_SHELL_WIDTH: the content width it asks for, or none when the whole text is not a finite
// number.
std::optional<double> shellWidthOverride(const std::optional<QString>& text);

// Centre of window button `index` (0 close, 1 miniaturise, 2 zoom) in content coordinates.
QPointF windowButtonCentre(int index, double buttonWidth);

// Whether the sidebar should be collapsed in a window this wide: the user's choice when made, else the rule.
bool sidebarCollapsedFor(double windowWidth, std::optional<bool> manualChoice);

// The expanded sidebar width from the stored "sidebar.width" (none when absent).
double expandedSidebarWidth(std::optional<double> stored);
// The width a drag of the resize handle asks for, clamped; none when it must be ignored (collapsed sidebar or
// a width that is not finite).
std::optional<double> draggedSidebarWidth(double width, bool collapsed);

// The 2 × 20 bar on the sidebar's leading edge centred on an item whose centre is at `midY`.
QRectF indicatorFrame(double midY);

}  // namespace ShellGeometry
