#pragma once
// What a desktop capture (and the remote-desktop session) needs before it starts: Screen Recording, in
// control mode Accessibility, and an active main display.
#include <optional>

#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// The main display as the precondition check found it; later captures compare against these bounds.
struct MainDisplay {
  plat::DisplayId id = 0;
  plat::Rect bounds;  // points
};

// SCREEN_PERMISSION_REQUIRED, ACCESSIBILITY_PERMISSION_REQUIRED (only with require_accessibility) or
// NO_OPERABLE_SCREEN, checked in that order.
Expected<MainDisplay, ToolError> check_desktop_preconditions(bool require_accessibility);

}  // namespace halvix
