#include "macos/pointer/pointer_events.hpp"

#include "platform/platform.hpp"

namespace halvix {

ToolFailure post_pointer_event(PostedInput& input, plat::MouseEventType type, plat::MouseButton button,
                               std::int64_t click_state, plat::Point at) {
  auto event = plat::current().events().create_mouse_event(type, at, button);
  if (!event) return ToolError{code::NATIVE_POINTER_FAILED, "Cannot create mouse event"};
  event->flags = 0;
  event->click_state = click_state;
  input.post(*event);
  return std::nullopt;
}

ToolFailure post_scroll_event(PostedInput& input, std::int32_t vertical, std::int32_t horizontal, plat::Point at) {
  auto event = plat::current().events().create_scroll_event(plat::ScrollUnit::line, 2, vertical, horizontal);
  if (!event) return ToolError{code::NATIVE_POINTER_FAILED, "Cannot create scroll event"};
  event->location = at;
  input.post(*event);
  return std::nullopt;
}

}  // namespace halvix
