#pragma once
// Finding a target's window in the screen-capture framework's shareable content, so that a capture shows
// exactly the window the caller named.
#include "platform/screen_capture.hpp"
#include "protocol/expected.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// The shareable window that shows exactly this target: same process (start token included), window number
// and bounds. Waits at most 5 s for the content.
Expected<plat::ShareableWindow, ToolError> list_shareable_windows(const Target& target);

// The Target a shareable window describes (its frame, owning pid and that pid's start token).
Expected<Target, ToolError> shareable_window_target(const plat::ShareableWindow& window);

}  // namespace halvix
