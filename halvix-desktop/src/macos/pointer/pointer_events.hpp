// Creating the pointer and scroll events of an action; posting goes through the action's PostedInput, which
// sends them to the owned process only and remembers a button left down.
#pragma once

#include <cstdint>

#include "macos/act/posted_input.hpp"
#include "platform/events.hpp"
#include "platform/geometry.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// One mouse event without modifier flags and with the given click state; NATIVE_POINTER_FAILED
// "Cannot create mouse event" when it cannot be created.
ToolFailure post_pointer_event(PostedInput& input, plat::MouseEventType type, plat::MouseButton button,
                               std::int64_t click_state, plat::Point at);

// A line-unit scroll-wheel event with two wheels, located at the point; NATIVE_POINTER_FAILED
// "Cannot create scroll event" when it cannot be created.
ToolFailure post_scroll_event(PostedInput& input, std::int32_t vertical, std::int32_t horizontal, plat::Point at);

}  // namespace halvix
