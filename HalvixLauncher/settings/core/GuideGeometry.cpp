#include "settings/core/GuideGeometry.h"

#include <algorithm>

namespace {

double intersectionArea(const GuideRect& a, const GuideRect& b) {
  const double width = std::min(a.maxX(), b.maxX()) - std::max(a.x, b.x);
  const double height = std::min(a.maxY(), b.maxY()) - std::max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

std::optional<GuideRect> settingsWindowFrame(const std::vector<ListedWindow>& windows, int settingsPid,
                                             const std::vector<GuideScreen>& screens) {
  if (screens.empty()) return std::nullopt;
  const double primaryTop = screens.front().frame.maxY();
  std::optional<GuideRect> best;
  for (const ListedWindow& window : windows) {
    if (window.ownerPid != settingsPid || window.layer != 0) continue;
    if (window.bounds.width < 350 || window.bounds.height < 250) continue;
    const GuideRect converted{window.bounds.x, primaryTop - window.bounds.maxY(), window.bounds.width,
                              window.bounds.height};
    // Strictly larger only: on a tie the front-most (earlier) window stays.
    if (!best || converted.area() > best->area()) best = converted;
  }
  return best;
}

std::optional<GuideOrigin> placeBelowSettings(const std::optional<GuideRect>& settings,
                                              const std::vector<GuideScreen>& screens, std::optional<int> mainScreen,
                                              double panelWidth, double panelHeight) {
  const GuideScreen* screen = nullptr;
  if (settings && !screens.empty()) {
    screen = &screens.front();
    double bestArea = intersectionArea(screen->frame, *settings);
    for (const GuideScreen& candidate : screens) {
      const double area = intersectionArea(candidate.frame, *settings);
      if (area > bestArea) {
        bestArea = area;
        screen = &candidate;
      }
    }
  } else if (mainScreen && *mainScreen >= 0 && *mainScreen < static_cast<int>(screens.size())) {
    screen = &screens[*mainScreen];
  }
  if (!screen) return std::nullopt;
  const GuideRect& visible = screen->visibleFrame;
  GuideOrigin origin;
  if (settings) {
    origin = {settings->midX() - panelWidth / 2, settings->y - panelHeight - 8};
  } else {
    origin = {visible.midX() - panelWidth / 2, visible.y + 16};
  }
  // When the panel does not fit, the upper bounds win.
  origin.x = std::min(std::max(origin.x, visible.x + 8), visible.maxX() - panelWidth - 8);
  origin.y = std::min(std::max(origin.y, visible.y + 8), visible.maxY() - panelHeight - 8);
  return origin;
}
