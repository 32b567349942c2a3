#pragma once
// Replays the remote peer's input events as system-wide keyboard, mouse and scroll events, strictly checked,
// and keeps what the peer holds pressed so it can always be released again.
#include <cstdint>
#include <optional>
#include <set>

#include "macos/desktop_preconditions.hpp"
#include "macos/remote_screen/remote_input_state.hpp"
#include "platform/events.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// None on success. `fresh`: a frame was completely sent less than 5 s ago.
std::optional<ToolError> replay_input_event(RemoteInputState& state, const Json& event, const MainDisplay& display,
                                            bool control_mode, bool fresh);

// Posts a release for every held key (ascending key code) and button (left before right), without flags,
// and empties both sets. Never fails.
void release_held_input(RemoteInputState& state);

// Create, flag with the held modifiers, post to the HID tap. An event that cannot be created is not posted.
void post_key_event(const std::set<std::uint16_t>& held_keys, std::uint16_t key_code, bool down);
void post_mouse_event(const RemoteInputState& state, plat::MouseEventType type, plat::MouseButton button);

ToolError key_unsupported_error();
ToolError missing_key_direction_error();
ToolError invalid_x_error();
ToolError invalid_y_error();
ToolError invalid_scroll_error();

}  // namespace halvix
