#include "pointer_delivery.hpp"

#include <deque>
#include <set>

#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "element_press.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

bool contains(const Rect& r, Point p) { return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height; }

std::optional<Rect> node_frame(const AxNode& node) {
  auto position = node.attributes.find("AXPosition");
  auto size = node.attributes.find("AXSize");
  if (position == node.attributes.end() || size == node.attributes.end()) return std::nullopt;
  if (!position->second.value || !size->second.value) return std::nullopt;
  auto* p = position->second.value->point();
  auto* s = size->second.value->size();
  if (!p || !s) return std::nullopt;
  return Rect{p->x, p->y, s->width, s->height};
}

// Breadth-first from the window element: the last pressable element under the point is the deepest one.
std::optional<std::string> pressable_under(State& state, std::int32_t pid, const std::string& window_node, Point point) {
  auto* app = find_app(state, pid);
  if (!app) return std::nullopt;
  std::optional<std::string> found;
  std::set<std::string> seen{window_node};
  std::deque<std::string> queue{window_node};
  while (!queue.empty()) {
    auto id = queue.front();
    queue.pop_front();
    auto it = app->nodes.find(id);
    if (it == app->nodes.end()) continue;
    auto frame = node_frame(it->second);
    if (frame && contains(*frame, point) && it->second.actions.count("AXPress")) found = id;
    auto children = it->second.attributes.find("AXChildren");
    if (children == it->second.attributes.end() || !children->second.value || !children->second.value->array()) continue;
    for (const auto& child : *children->second.value->array()) {
      if (auto* element = child.element(); element && seen.insert(element->node).second) queue.push_back(element->node);
    }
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
