#pragma once
// One window on its own, independent of the desktop around it, as a PNG image object.
#include "platform/screen_capture.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// {"mimeType": "image/png", "data", "width", "height"} with the captured image's own pixel size; the
// capture is asked for window_capture_size of the window's frame, without cursor or shadow.
Expected<Json, ToolError> capture_window_png(const plat::ShareableWindow& window);

}  // namespace halvix
