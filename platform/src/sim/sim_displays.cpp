#include "desktop_impl.hpp"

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

}  // namespace plat::sim
