#include "ax_model.hpp"

#include <algorithm>
#include <deque>
#include <set>

#include "text_codec.hpp"

namespace plat::sim {
namespace {

const AxValue* attribute_value(const AxNode& node, std::string_view name) {
  auto it = node.attributes.find(name);
  if (it == node.attributes.end() || it->second.error != ax_error::kSuccess || !it->second.value) return nullptr;
  return &*it->second.value;
}

std::vector<std::string> element_ids(const AxNode& node, std::string_view attribute, std::int32_t pid) {
  std::vector<std::string> ids;
  if (auto* value = attribute_value(node, attribute); value && value->array()) {
    for (const auto& item : *value->array()) {
      if (auto* element = item.element(); element && element->pid == pid) ids.push_back(element->node);
    }
  }
  return ids;
}

// Removes references to the element from a value; false when the value itself was the element.
bool scrub(AxValue& value, const AxElement& gone) {
  if (auto* element = value.element()) return !(*element == gone);
  if (auto* items = std::get_if<AxValue::Array>(&value.value)) {
    std::erase_if(*items, [&](AxValue& item) { return !scrub(item, gone); });
  }
  return true;
}

void scrub_node(AxNode& node, const AxElement& gone) {
  for (auto it = node.attributes.begin(); it != node.attributes.end();) {
    if (it->second.value && !scrub(*it->second.value, gone)) {
      it = node.attributes.erase(it);
    } else {
      ++it;
    }
  }
}

std::pair<std::size_t, std::size_t> selection_in(const AxNode& node, std::size_t length) {
  if (!node.selection) return {length, 0};
  auto start = std::min(node.selection->first, length);
  return {start, std::min(node.selection->second, length - start)};
}

}  // namespace

std::vector<std::string> subtree(State& state, std::int32_t pid, const std::string& root) {
  std::vector<std::string> order;
  auto* app = find_app(state, pid);
  if (!app) return order;
  std::set<std::string> seen{root};
  std::deque<std::string> queue{root};
  while (!queue.empty()) {
    auto id = queue.front();
    queue.pop_front();
    order.push_back(id);
    auto* node = app->node(id);
    if (!node) continue;
    for (const auto& child : element_ids(*node, "AXChildren", pid)) {
      if (seen.insert(child).second) queue.push_back(child);
    }
  }
  return order;
}

std::optional<Rect> node_frame(const AxNode& node) {
  auto* position = attribute_value(node, "AXPosition");
  auto* size = attribute_value(node, "AXSize");
  if (!position || !size || !position->point() || !size->size()) return std::nullopt;
  return Rect{position->point()->x, position->point()->y, size->size()->width, size->size()->height};
}

AxApp* find_app(State& state, std::int32_t pid) {
  auto it = state.ax.find(pid);
  return it == state.ax.end() ? nullptr : &it->second;
}

AxNode* find_node(State& state, const AxElement& element) {
  auto* app = find_app(state, element.pid);
  if (!app) return nullptr;
  if (element.is_application()) return &app->application;
  return app->node(element.node);
}

WindowState* find_window(State& state, std::uint32_t id) {
  for (auto& window : state.windows) {
    if (!window.raw_entry && window.id == id) return &window;
  }
  return nullptr;
}

WindowState* linked_window(State& state, std::int32_t pid, const std::string& node) {
  if (node.empty()) return nullptr;
  for (auto& window : state.windows) {
    if (!window.raw_entry && window.pid == pid && window.ax_node == node) return &window;
  }
  return nullptr;
}

std::optional<std::string> containing_window(State& state, std::int32_t pid, const std::string& node) {
  auto* app = find_app(state, pid);
  if (!app) return std::nullopt;
  for (const auto& window : element_ids(app->application, "AXWindows", pid)) {
    auto members = subtree(state, pid, window);
    if (std::find(members.begin(), members.end(), node) != members.end()) return window;
  }
  return std::nullopt;
}

void append_element(AxNode* node, const char* attribute, std::int32_t pid, const std::string& id) {
  if (!node) return;
  auto& slot = node->attributes[attribute];
  if (!slot.value || !slot.value->array()) slot = AxAttribute{AxValue{AxValue::Array{}}};
  std::get<AxValue::Array>(slot.value->value).push_back(AxValue{AxElement{pid, id}});
}

void remove_node(State& state, std::int32_t pid, const std::string& id) {
  auto* app = find_app(state, pid);
  if (!app) return;
  app->nodes.erase(id);
  app->index.forget();
  AxElement gone{pid, id};
  scrub_node(app->application, gone);
  for (auto& [_, node] : app->nodes) scrub_node(node, gone);
}

void move_window(State& state, WindowState& window, const Rect& bounds) {
  double dx = bounds.x - window.bounds.x;
  double dy = bounds.y - window.bounds.y;
  window.bounds = bounds;
  auto* app = find_app(state, window.pid);
  if (!app || window.ax_node.empty() || (dx == 0 && dy == 0)) return;
  for (const auto& id : subtree(state, window.pid, window.ax_node)) {
    if (id == window.ax_node) continue;
    auto* node = app->node(id);
    if (!node) continue;
    auto position = node->attributes.find("AXPosition");
    if (position == node->attributes.end() || !position->second.value || !position->second.value->point()) continue;
    auto point = *position->second.value->point();
    position->second.value = AxValue{Point{point.x + dx, point.y + dy}};
  }
}

void raise_window(State& state, std::uint32_t id) {
  auto it = std::find_if(state.windows.begin(), state.windows.end(),
                         [&](const WindowState& w) { return !w.raw_entry && w.id == id; });
  if (it == state.windows.end()) return;
  WindowState window = std::move(*it);
  state.windows.erase(it);
  auto at = std::find_if(state.windows.begin(), state.windows.end(),
                         [&](const WindowState& w) { return !w.raw_entry && w.layer <= window.layer; });
  state.windows.insert(at, std::move(window));
}

void close_window(State& state, std::uint32_t id) {
  auto* window = find_window(state, id);
  if (!window) return;
  auto pid = window->pid;
  auto node = window->ax_node;
  std::erase_if(state.windows, [&](const WindowState& w) { return !w.raw_entry && w.id == id; });
  if (!node.empty()) remove_node(state, pid, node);
}

bool set_linked_window_geometry(State& state, std::int32_t pid, const std::string& node, const std::string& attribute,
                                const AxAttribute& value) {
  auto* window = linked_window(state, pid, node);
  if (!window || !value.value) return false;
  Rect bounds = window->bounds;
  if (attribute == "AXPosition" && value.value->point()) {
    bounds.x = value.value->point()->x;
    bounds.y = value.value->point()->y;
  } else if (attribute == "AXSize" && value.value->size()) {
    Size size = *value.value->size();
    auto* spec = find_node(state, AxElement{pid, node});
    if (spec && spec->min_size) {
      size.width = std::max(size.width, spec->min_size->width);
      size.height = std::max(size.height, spec->min_size->height);
    }
    bounds.width = size.width;
    bounds.height = size.height;
  } else {
    return false;
  }
  move_window(state, *window, bounds);
  return true;
}

bool is_secure(const AxNode& node) {
  for (const std::string_view name : {"AXRole", "AXSubrole"}) {
    auto* value = attribute_value(node, name);
    if (value && value->string() && *value->string() == "AXSecureTextField") return true;
  }
  return false;
}

std::optional<std::string> text_value(const AxNode& node) {
  auto* value = attribute_value(node, "AXValue");
  if (!value || !value->string()) return std::nullopt;
  return *value->string();
}

std::string selected_text(const AxNode& node) {
  auto text = utf8_to_utf16(text_value(node).value_or(""));
  auto [start, length] = selection_in(node, text.size());
  return utf16_to_utf8(std::u16string_view(text).substr(start, length));
}

void replace_selection(AxNode& node, const std::string& inserted) {
  auto text = utf8_to_utf16(text_value(node).value_or(""));
  auto [start, length] = selection_in(node, text.size());
  auto insert16 = utf8_to_utf16(inserted);
  text.replace(start, length, insert16);
  node.attributes["AXValue"] = AxAttribute{AxValue{utf16_to_utf8(text)}};
  node.selection = std::make_pair(start + insert16.size(), std::size_t{0});
}

void delete_backward(AxNode& node) {
  auto text = utf8_to_utf16(text_value(node).value_or(""));
  auto [start, length] = selection_in(node, text.size());
  if (length == 0 && start > 0) {
    length = 1;
    --start;
    // A surrogate pair is one character.
    if (start > 0 && text[start] >= 0xDC00 && text[start] <= 0xDFFF && text[start - 1] >= 0xD800 && text[start - 1] <= 0xDBFF) {
      --start;
      ++length;
    }
  }
  text.erase(start, length);
  node.attributes["AXValue"] = AxAttribute{AxValue{utf16_to_utf8(text)}};
  node.selection = std::make_pair(start, std::size_t{0});
}

std::optional<std::string> transformed_value(const ValueTransform& transform, const std::string& value, AxError& error) {
  error = ax_error::kSuccess;
  std::string result = value;
  switch (transform.kind) {
    case ValueTransform::Kind::identity:
      break;
    case ValueTransform::Kind::upper:
      for (auto& c : result) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      break;
    case ValueTransform::Kind::lower:
      for (auto& c : result) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      break;
    case ValueTransform::Kind::trim: {
      auto first = result.find_first_not_of(" \t\r\n");
      auto last = result.find_last_not_of(" \t\r\n");
      result = first == std::string::npos ? "" : result.substr(first, last - first + 1);
      break;
    }
    case ValueTransform::Kind::max_length: {
      auto text = utf8_to_utf16(result);
      if (text.size() > static_cast<std::size_t>(transform.parameter)) text.resize(static_cast<std::size_t>(transform.parameter));
      result = utf16_to_utf8(text);
      break;
    }
    case ValueTransform::Kind::ignore:
      return std::nullopt;
    case ValueTransform::Kind::reject:
      error = static_cast<AxError>(transform.parameter);
      return std::nullopt;
  }
  return result;
}

}  // namespace plat::sim
