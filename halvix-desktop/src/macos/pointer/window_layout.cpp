#include "macos/pointer/window_layout.hpp"

#include "macos/ax/ax_budget.hpp"
#include "macos/pointer/layout_frame.hpp"
#include "platform/platform.hpp"

namespace halvix {

Expected<plat::AxError, ToolError> apply_layout(const plat::AxElement& window, std::string_view placement) {
  plat::Platform& platform = plat::current();
  const plat::Rect display = platform.displays().bounds(platform.displays().main_display_id());
  auto frame = layout_frame(display, placement);
  if (!frame) return unexpected(std::move(frame).error());
  if (auto error = check_ax_budget(window)) return unexpected(std::move(*error));

  const plat::AxValue size{plat::Size{frame->width, frame->height}};
  const plat::AxValue position{plat::Point{frame->x, frame->y}};
  plat::Accessibility& accessibility = platform.accessibility();
  for (const auto& [attribute, value] :
       {std::pair{"AXSize", &size}, std::pair{"AXPosition", &position}, std::pair{"AXSize", &size}}) {
    const plat::AxError result = accessibility.set_attribute(window, attribute, *value);
    if (result != plat::ax_error::kSuccess) return result;
  }
  return plat::ax_error::kSuccess;
}

ActionResult perform_layout(ActionContext& context) {
  const Json* placement = context.params.find("placement");
  if (!placement || !placement->is_string()) {
    return unexpected(ToolError{code::INVALID_ARGUMENT, "layout requires a placement"});
  }
  auto result = apply_layout(context.window, placement->as_string());
  if (!result) return unexpected(std::move(result).error());
  return ActionEffect{*result, *result == plat::ax_error::kSuccess, false};
}

}  // namespace halvix
