#include "macos/observe/window_context.hpp"

#include <optional>
#include <string>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/ax/resolve_ax_window.hpp"
#include "macos/window_dictionary.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

Json optional_flag(std::optional<bool> flag) { return flag ? Json(*flag) : Json(nullptr); }

Json selected_children(const plat::AxElement& focused) {
  auto children = read_ax_array(focused, "AXSelectedChildren");
  if (!children) return nullptr;
  Json::Array described;
  for (std::size_t i = 0; i < children->size() && i < kMaxContextSelectedChildren; ++i) {
    const plat::AxElement& child = (*children)[i];
    described.push_back(Json::object({{"identifier", optional_text_to_json(read_ax_string(child, "AXIdentifier"))},
                                      {"title", optional_text_to_json(read_ax_string(child, "AXTitle"))},
                                      {"value", optional_text_to_json(read_ax_string(child, "AXValue"))}}));
  }
  return described;
}

Json focus_of(std::int32_t pid) {
  const plat::AxElement application = plat::current().accessibility().application_element(pid);
  auto focused = read_ax_element(application, "AXFocusedUIElement");
  if (!focused) return nullptr;
  Json children = selected_children(*focused);
  return Json::object({{"role", optional_text_to_json(read_ax_string(*focused, "AXRole"))},
                       {"identifier", optional_text_to_json(read_ax_string(*focused, "AXIdentifier"))},
                       {"selectedText", optional_text_to_json(read_ax_string(*focused, "AXSelectedText"))},
                       {"selectedChildren", std::move(children)}});
}

}  // namespace

Expected<Json, ToolError> read_window_context(const Target& target) {
  AxBudgetScope budget;
  auto window = resolve_ax_window(target);
  if (!window) return unexpected(std::move(window).error());
  if (!read_ax_string(*window, "AXRole")) {
    return unexpected(ToolError{code::AX_CONTEXT_UNAVAILABLE, "Window context is unreadable"});
  }
  Json focus = focus_of(target.pid);
  Json context = Json::object({{"title", optional_text_to_json(read_ax_string(*window, "AXTitle"))},
                               {"document", optional_text_to_json(read_ax_string(*window, "AXDocument"))},
                               {"modal", optional_flag(read_ax_bool(*window, "AXModal"))},
                               {"minimized", optional_flag(read_ax_bool(*window, "AXMinimized"))},
                               {"focus", std::move(focus)}});
  // The optional readers turn a spent budget into nulls; such a context must not pass for a real one.
  if (auto error = check_ax_budget(*window)) return unexpected(std::move(*error));
  return context;
}

}  // namespace halvix
