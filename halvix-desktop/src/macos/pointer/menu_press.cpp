#include "macos/pointer/menu_press.hpp"

#include <string>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/pointer/menu_path.hpp"
#include "platform/platform.hpp"

namespace halvix {

std::optional<plat::AxElement> find_child_by_title(const std::vector<plat::AxElement>& elements,
                                                   std::string_view title) {
  for (const plat::AxElement& element : elements) {
    if (read_ax_string(element, "AXTitle") == title) return element;
  }
  return std::nullopt;
}

Expected<plat::AxError, ToolError> press_menu_path(std::int32_t pid, const Json& params) {
  auto path = read_menu_path(params);
  if (!path) return unexpected(std::move(path).error());
  plat::Accessibility& accessibility = plat::current().accessibility();
  const plat::AxElement application = accessibility.application_element(pid);
  if (auto error = check_ax_budget(application)) return unexpected(std::move(*error));
  auto menu_bar = copy_ax_attribute(application, "AXMenuBar");
  if (!menu_bar) return unexpected(std::move(menu_bar).error());
  if (!menu_bar->element()) {
    return unexpected(ToolError{code::MENU_UNAVAILABLE, "The App exposes no accessible menu bar"});
  }

  plat::AxElement current = *menu_bar->element();
  for (std::size_t index = 0; index < path->size(); ++index) {
    const std::string& title = (*path)[index];
    auto children = read_ax_array(current, "AXChildren");
    if (!children) return unexpected(std::move(children).error());
    auto item = find_child_by_title(*children, title);
    if (!item) return unexpected(ToolError{code::MENU_ITEM_NOT_FOUND, "No menu item titled " + title});
    if (index + 1 == path->size()) {
      if (read_ax_bool(*item, "AXEnabled") == false) {
        return unexpected(ToolError{code::ACTION_UNSUPPORTED, "Menu item is disabled"});
      }
      if (auto error = check_ax_budget(*item)) return unexpected(std::move(*error));
      return accessibility.perform_action(*item, "AXPress");
    }
    auto submenus = read_ax_array(*item, "AXChildren");
    if (!submenus) return unexpected(std::move(submenus).error());
    if (submenus->empty()) return unexpected(ToolError{code::MENU_ITEM_NOT_FOUND, title + " has no submenu"});
    current = submenus->front();
  }
  return plat::ax_error::kSuccess;  // not reached: the path holds at least one title
}

ActionResult perform_menu(ActionContext& context) {
  auto result = press_menu_path(context.target.pid, context.params);
  if (!result) return unexpected(std::move(result).error());
  return ActionEffect{*result, *result == plat::ax_error::kSuccess, false};
}

}  // namespace halvix
