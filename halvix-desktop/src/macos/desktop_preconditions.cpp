#include "macos/desktop_preconditions.hpp"

#include "platform/platform.hpp"

namespace halvix {

Expected<MainDisplay, ToolError> check_desktop_preconditions(bool require_accessibility) {
  plat::Platform& platform = plat::current();
  if (!platform.permissions().screen_capture_preflight()) {
    return unexpected(ToolError{code::SCREEN_PERMISSION_REQUIRED, "Screen Recording is required"});
  }
  if (require_accessibility && !platform.permissions().accessibility_trusted()) {
    return unexpected(
        ToolError{code::ACCESSIBILITY_PERMISSION_REQUIRED, "Accessibility is required for desktop input"});
  }
  plat::Displays& displays = platform.displays();
  MainDisplay display{displays.main_display_id(), {}};
  display.bounds = displays.bounds(display.id);
  // Written so that a NaN size also counts as unusable.
  if (!displays.is_active(display.id) || !displays.is_online(display.id) || !(display.bounds.width > 0) ||
      !(display.bounds.height > 0)) {
    return unexpected(ToolError{code::NO_OPERABLE_SCREEN, "No active main display"});
  }
  return display;
}

}  // namespace halvix
