#pragma once
// Where the permission drag guide sits: just below the System Settings window, clamped inside that screen's
// visible frame. Rectangles are in screen points with the origin at the bottom left of the primary screen and y
// growing upwards; window-list bounds come with y growing downwards from the primary screen's top.
#include <optional>
#include <vector>

struct GuideRect {
  double x = 0, y = 0, width = 0, height = 0;
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double area() const { return width * height; }
  bool contains(double px, double py) const { return px >= x && px <= maxX() && py >= y && py <= maxY(); }
  bool operator==(const GuideRect&) const = default;
};

// One window-list entry, front to back, in top-left coordinates.
struct ListedWindow {
  int ownerPid = 0;
  int layer = 0;
  GuideRect bounds;
};

struct GuideScreen {
  GuideRect frame, visibleFrame;
};

// The System Settings window: the largest of its layer-0 windows at least 350 by 250 points (on equal area the
// front-most), converted to bottom-left coordinates against the primary (first) screen; none without one.
std::optional<GuideRect> settingsWindowFrame(const std::vector<ListedWindow>& windows, int settingsPid,
                                             const std::vector<GuideScreen>& screens);

// The panel's new origin (x, y of its bottom-left corner), or none when there is no screen to place it on.
// `mainScreen` is the index of the screen with the key window.
struct GuideOrigin {
  double x = 0, y = 0;
  bool operator==(const GuideOrigin&) const = default;
};
std::optional<GuideOrigin> placeBelowSettings(const std::optional<GuideRect>& settings,
                                              const std::vector<GuideScreen>& screens, std::optional<int> mainScreen,
                                              double panelWidth, double panelHeight);
