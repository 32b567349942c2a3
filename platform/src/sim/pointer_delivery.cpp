#include "pointer_delivery.hpp"

#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "element_press.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

bool contains(const Rect& r, Point p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// The last pressable element under the point in breadth-first order is the deepest one.
std::optional<std::string> pressable_under(State& state, std::int32_t pid, const std::string& window_node, Point point) {
  std::optional<std::string> found;
  for (const auto& id : subtree(state, pid, window_node)) {
    auto* node = find_node(state, AxElement{pid, id});
    if (!node) continue;
    auto frame = node_frame(*node);
    if (frame && contains(*frame, point) && node->actions.count("AXPress")) found = id;
  }
  return found;
}

}  // namespace

std::optional<std::int32_t> pid_under_point(const State& state, Point point) {
  for (const auto& window : state.windows) {
    if (!window.raw_entry && window_on_screen(state, window) && contains(window.bounds, point)) return window.pid;
  }
  return std::nullopt;
}

void deliver_mouse(Desktop::Impl& d, std::int32_t pid, const MouseEvent& event) {
  if (event.type != MouseEventType::left_up || event.click_state != 1) return;
  auto process = d.state.processes.find(pid);
  if (process == d.state.processes.end() || process->second.life != Life::alive || !process->second.app ||
      !process->second.app->click_presses) {
    return;
  }
  for (const auto& window : d.state.windows) {
    if (window.raw_entry || window.pid != pid || !window_on_screen(d.state, window) || !contains(window.bounds, event.location)) {
      continue;
    }
    if (window.ax_node.empty()) return;
    if (auto node = pressable_under(d.state, pid, window.ax_node, event.location)) {
      perform_element_action(d, AxElement{pid, *node}, "AXPress");
    }
    return;
  }
}

}  // namespace plat::sim
