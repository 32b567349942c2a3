#include "pointer_delivery.hpp"

#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "element_press.hpp"
#include "running_app.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

bool contains(const Rect& r, Point p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

// The last matching element under the point in breadth-first order is the deepest one.
template <class Matches>
std::optional<std::string> deepest_under(State& state, std::int32_t pid, const std::string& window_node, Point point,
                                         Matches matches) {
  std::optional<std::string> found;
  for (const auto& id : subtree(state, pid, window_node)) {
    auto* node = find_node(state, AxElement{pid, id});
    if (!node) continue;
    auto frame = node_frame(*node);
    if (frame && contains(*frame, point) && matches(*node)) found = id;
  }
  return found;
}

// The element window of the application's frontmost on-screen window under the point.
std::optional<std::string> window_node_under(State& state, std::int32_t pid, Point point) {
  for (const auto& window : state.windows) {
    if (window.raw_entry || window.pid != pid || !window_on_screen(state, window) || !contains(window.bounds, point)) {
      continue;
    }
    if (window.ax_node.empty()) return std::nullopt;
    return window.ax_node;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> pid_under_point(const State& state, Point point) {
  for (const auto& window : state.windows) {
    if (!window.raw_entry && window_on_screen(state, window) && contains(window.bounds, point)) return window.pid;
  }
  return std::nullopt;
}

void deliver_mouse(Desktop::Impl& d, std::int32_t pid, const MouseEvent& event) {
  d.state.pointer = event.location;
  if (event.type != MouseEventType::left_up || event.click_state != 1) return;
  auto* app = running_app(d.state, pid);
  if (!app || !app->click_presses) return;
  auto window = window_node_under(d.state, pid, event.location);
  if (!window) return;
  auto pressable = [](const AxNode& node) { return node.actions.count("AXPress") > 0; };
  if (auto node = deepest_under(d.state, pid, *window, event.location, pressable)) {
    perform_element_action(d, AxElement{pid, *node}, "AXPress");
  }
}

void deliver_scroll(Desktop::Impl& d, std::int32_t pid, const ScrollEvent& event) {
  Point point = event.location.value_or(d.state.pointer);
  auto window = window_node_under(d.state, pid, point);
  if (!window) return;
  auto scrollable = [](const AxNode& node) { return node.scrollable; };
  auto id = deepest_under(d.state, pid, *window, point, scrollable);
  if (!id) return;
  auto* node = find_node(d.state, AxElement{pid, *id});
  auto value = node->attributes.find("AXValue");
  if (value == node->attributes.end() || !value->second.value || !value->second.value->number()) return;
  double step = event.unit == ScrollUnit::line ? event.wheel1 : event.wheel1 / 10.0;
  double scrolled = *value->second.value->number() - step;
  value->second.value = AxValue{scrolled};
  d.log("scrolled", {{"pid", pid}, {"node", *id}, {"value", scrolled}});
}

}  // namespace plat::sim
