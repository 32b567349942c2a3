// Actions performed through the element's own accessibility interface: press and setValue.
#include <string>

#include "macos/act/action_table.hpp"
#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/ax/secure_field.hpp"
#include "macos/cursor/ai_cursor.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

void glide_to(const ActionContext& context) {
  if (context.centre) animate_ai_cursor(context.centre->x, context.centre->y);
}

}  // namespace

ActionResult perform_press(ActionContext& context) {
  glide_to(context);
  const plat::AxError result = plat::current().accessibility().perform_action(context.element, "AXPress");
  if (result == plat::ax_error::kSuccess && context.centre) move_ai_cursor(context.centre->x, context.centre->y);
  return ActionEffect{result, result == plat::ax_error::kSuccess, false};
}

ActionResult perform_set_value(ActionContext& context) {
  glide_to(context);
  const Json* settable = context.description.find("isValueSettable");
  if (!settable || *settable != Json(true)) {
    return unexpected(ToolError{code::ACTION_UNSUPPORTED, "Element value is not settable"});
  }
  const Json* value = context.params.find("value");
  if (!value || !value->is_string()) return unexpected(ToolError{code::INVALID_ARGUMENT, "setValue requires a string"});
  const std::string& text = value->as_string();
  if (auto refused = refuse_secure_element(context.element)) return unexpected(std::move(*refused));
  if (auto error = check_ax_budget(context.element)) return unexpected(std::move(*error));

  const plat::AxError result =
      plat::current().accessibility().set_attribute(context.element, "AXValue", plat::AxValue{text});
  if (result != plat::ax_error::kSuccess) return ActionEffect{result, false, false};
  // Only what the element reports back counts: a field may reformat, trim or ignore what was set.
  const bool confirmed = read_ax_string(context.element, "AXValue") == text;
  return ActionEffect{0, true, confirmed};
}

}  // namespace halvix
