#include <algorithm>

#include "actions.hpp"
#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "element_press.hpp"
#include "proc_reader.hpp"

namespace plat::sim {
namespace {

constexpr float kDefaultMessagingTimeout = 6.0f;

bool process_alive(State& state, std::int32_t pid) {
  auto it = state.processes.find(pid);
  if (it != state.processes.end()) return it->second.life == Life::alive;
  return proc::signal_probe(pid) == 0;
}

// AXPosition and AXSize of a window element are its window's geometry on the window server.
WindowState* geometry_window(State& state, const AxElement& element, const std::string& attribute) {
  if (attribute != "AXPosition" && attribute != "AXSize") return nullptr;
  return linked_window(state, element.pid, element.node);
}

nlohmann::json loggable(const AxValue& value) {
  if (auto* text = value.string()) return *text;
  if (auto* flag = value.boolean()) return *flag;
  if (auto* number = value.number()) return *number;
  if (auto* point = value.point()) return {{"point", {point->x, point->y}}};
  if (auto* size = value.size()) return {{"size", {size->width, size->height}}};
  if (auto* element = value.element()) return {{"element", element->node}};
  if (auto* url = value.url()) return {{"url", url->url}};
  return "array";
}

}  // namespace

// Every message passes here: trust, a live target, and the element's or application's hang, which lasts at most
// the messaging time-out (on the desktop's clock) and then fails with kCannotComplete.
template <class Operation>
auto deliver_message(Desktop::Impl& d, const AxElement& element, auto failure, Operation operation) {
  auto lock = d.enter();
  ++d.ax_messages;
  if (!d.state.accessibility.granted) return failure(ax_error::kAPIDisabled);
  AxNode* node = process_alive(d.state, element.pid) ? find_node(d.state, element) : nullptr;
  if (!node) return failure(ax_error::kInvalidUIElement);
  std::int64_t delay_ms = find_app(d.state, element.pid)->delay_ms + node->delay_ms;
  if (delay_ms > 0) {
    float timeout = d.ax_timeouts.find(element.pid, element.node).value_or(kDefaultMessagingTimeout);
    auto timeout_ns = std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(timeout) * 1e9));
    auto delay_ns = std::chrono::nanoseconds(delay_ms * 1'000'000);
    lock.unlock();
    d.clock->sleep_for(std::min(delay_ns, timeout_ns));
    lock = d.enter();
    if (delay_ns > timeout_ns) return failure(ax_error::kCannotComplete);
    // The description may have changed meanwhile: look the element up again.
    node = find_node(d.state, element);
    if (!node) return failure(ax_error::kInvalidUIElement);
  }
  return operation(*node);
}

AxElement SimAccessibility::application_element(std::int32_t pid) { return AxElement{pid, {}}; }

AxError SimAccessibility::set_messaging_timeout(const AxElement& element, float seconds) {
  auto lock = d_.enter();
  if (!(seconds >= 0)) return ax_error::kIllegalArgument;
  if (auto* node = find_node(d_.state, element); node && node->timeout_fails) return ax_error::kFailure;
  if (seconds == 0) {
    d_.ax_timeouts.clear(element.pid, element.node);
  } else {
    d_.ax_timeouts.set(element.pid, element.node, seconds);
  }
  return ax_error::kSuccess;
}

AxCopyResult SimAccessibility::copy_attribute(const AxElement& element, std::string_view attribute_view) {
  std::string attribute(attribute_view);
  auto failure = [](AxError error) { return AxCopyResult{error, std::nullopt}; };
  return deliver_message(d_, element, failure, [&](AxNode& node) -> AxCopyResult {
    if (auto* window = geometry_window(d_.state, element, attribute)) {
      if (attribute == "AXPosition") return {ax_error::kSuccess, AxValue{Point{window->bounds.x, window->bounds.y}}};
      return {ax_error::kSuccess, AxValue{Size{window->bounds.width, window->bounds.height}}};
    }
    auto it = node.attributes.find(attribute);
    if (it != node.attributes.end()) {
      if (it->second.error != ax_error::kSuccess) return failure(it->second.error);
      if (attribute == "AXValue" && is_secure(node) && it->second.value && it->second.value->string()) {
        // Secure fields never reveal their text.
        return {ax_error::kSuccess, AxValue{std::string(text_value(node)->size() ? "••••••••" : "")}};
      }
      return {ax_error::kSuccess, it->second.value};
    }
    if (attribute == "AXSelectedText" && text_value(node)) {
      if (is_secure(node)) return failure(ax_error::kNoValue);
      return {ax_error::kSuccess, AxValue{selected_text(node)}};
    }
    if (attribute == "AXWindow" && !element.is_application()) {
      if (auto window = containing_window(d_.state, element.pid, element.node)) {
        return {ax_error::kSuccess, AxValue{AxElement{element.pid, *window}}};
      }
    }
    // Elements without described children are leaves, which answer an empty list.
    if (attribute == "AXChildren" && !element.is_application()) return {ax_error::kSuccess, AxValue{AxValue::Array{}}};
    return failure(ax_error::kAttributeUnsupported);
  });
}

AxSettableResult SimAccessibility::is_attribute_settable(const AxElement& element, std::string_view attribute_view) {
  std::string attribute(attribute_view);
  auto failure = [](AxError error) { return AxSettableResult{error, false}; };
  return deliver_message(d_, element, failure, [&](AxNode& node) -> AxSettableResult {
    bool window_geometry = geometry_window(d_.state, element, attribute) != nullptr;
    return {ax_error::kSuccess, window_geometry || node.settable.count(attribute) > 0};
  });
}

AxError SimAccessibility::set_attribute(const AxElement& element, std::string_view attribute_view, const AxValue& value) {
  std::string attribute(attribute_view);
  auto failure = [](AxError error) { return error; };
  return deliver_message(d_, element, failure, [&](AxNode& node) -> AxError {
    AxError result = ax_error::kSuccess;
    bool window_geometry = geometry_window(d_.state, element, attribute) != nullptr;
    if (auto it = node.set_errors.find(attribute); it != node.set_errors.end()) {
      result = it->second;
    } else if (!window_geometry && !node.settable.count(attribute)) {
      result = ax_error::kAttributeUnsupported;
    } else if (window_geometry) {
      if (!set_linked_window_geometry(d_.state, element.pid, element.node, attribute, AxAttribute{value})) {
        result = ax_error::kIllegalArgument;
      }
    } else if (attribute == "AXSelectedText") {
      if (!value.string()) {
        result = ax_error::kIllegalArgument;
      } else {
        replace_selection(node, *value.string());
      }
    } else if (attribute == "AXValue" && value.string()) {
      if (auto stored = transformed_value(node.transform, *value.string(), result)) {
        node.attributes["AXValue"] = AxAttribute{AxValue{*stored}};
        node.selection.reset();
      }
    } else {
      node.attributes[attribute] = AxAttribute{value};
    }
    d_.log("axSet", {{"pid", element.pid},
                     {"node", element.node},
                     {"attribute", attribute},
                     {"value", is_secure(node) ? nlohmann::json("(secure)") : loggable(value)},
                     {"result", result}});
    if (result == ax_error::kSuccess) {
      fire_rules(d_, Trigger{Trigger::Kind::set, element.pid, element.node, attribute, std::nullopt});
    }
    return result;
  });
}

AxError SimAccessibility::perform_action(const AxElement& element, std::string_view action) {
  auto failure = [](AxError error) { return error; };
  return deliver_message(d_, element, failure, [&](AxNode&) {
    return perform_element_action(d_, element, std::string(action));
  });
}

}  // namespace plat::sim
