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

std::vector<Screen> SimDisplays::screens() {
  auto lock = d_.enter();
  std::vector<Screen> screens;
  for (const auto& display : d_.state.displays) {
    if (!display.online) continue;
    const Rect& b = display.bounds;
    const EdgeInsets& in = display.visible_insets;
    const Screen screen{display.id, b,
                        Rect{b.x + in.left, b.y + in.top, std::max(0.0, b.width - in.left - in.right),
                             std::max(0.0, b.height - in.top - in.bottom)}};
    screens.insert(display.main ? screens.begin() : screens.end(), screen);
  }
  return screens;
}

std::vector<Screen> Desktop::screens() { return impl_->displays.screens(); }

}  // namespace plat::sim

namespace plat {

std::vector<Screen> screens() {
  if (auto* desktop = dynamic_cast<sim::Desktop*>(&current())) return desktop->screens();
  // Elsewhere: the main display alone, taken whole.
  auto& displays = current().displays();
  const DisplayId main = displays.main_display_id();
  if (!main) return {};
  return {Screen{main, displays.bounds(main), displays.bounds(main)}};
}

}  // namespace plat
