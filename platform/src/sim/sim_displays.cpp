#include "desktop_impl.hpp"

#include <algorithm>

namespace plat::sim {
namespace {

const DisplayState* find_display(const State& state, DisplayId id) {
  for (const auto& display : state.displays) {
    if (display.id == id) return &display;
  }
  return nullptr;
}

}  // namespace

DisplayId SimDisplays::main_display_id() {
  auto lock = d_.enter();
  for (const auto& display : d_.state.displays) {
    if (display.main) return display.id;
  }
  return 0;
}

Rect SimDisplays::bounds(DisplayId id) {
  auto lock = d_.enter();
  auto* display = find_display(d_.state, id);
  return display ? display->bounds : Rect{};
}

bool SimDisplays::is_active(DisplayId id) {
  auto lock = d_.enter();
  auto* display = find_display(d_.state, id);
  return display && display->active;
}

bool SimDisplays::is_online(DisplayId id) {
  auto lock = d_.enter();
  auto* display = find_display(d_.state, id);
  return display && display->online;
}

std::vector<DisplayId> SimDisplays::screens() {
  auto lock = d_.enter();
  std::vector<DisplayId> ids;
  for (const auto& display : d_.state.displays) {
    if (!display.online) continue;
    if (display.main) {
      ids.insert(ids.begin(), display.id);
    } else {
      ids.push_back(display.id);
    }
  }
  return ids;
}

Rect SimDisplays::visible_frame(DisplayId id) {
  auto lock = d_.enter();
  auto* display = find_display(d_.state, id);
  if (!display) return Rect{};
  const Rect& b = display->bounds;
  const EdgeInsets& in = display->visible_insets;
  return Rect{b.x + in.left, b.y + in.top, std::max(0.0, b.width - in.left - in.right),
              std::max(0.0, b.height - in.top - in.bottom)};
}

}  // namespace plat::sim
