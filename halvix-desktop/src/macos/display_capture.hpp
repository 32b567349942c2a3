#pragma once
// One JPEG image of the main display: the `capture_display` method's image and every frame of the
// remote-desktop session. Safe to call from any thread; it uses only its arguments and the platform.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "macos/desktop_preconditions.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// Largest encoded display image; frames cross a data channel whole.
inline constexpr std::size_t display_frame_budget = 2'097'152;

// DESKTOP_FRAME_LIMIT for an encoded frame larger than the budget (the frame is never re-encoded smaller).
std::optional<ToolError> check_frame_budget(std::size_t encoded_size);

// The JPEG bytes of the display, captured at display_capture_size of `expected_bounds`. Fails with
// DESKTOP_DISPLAY_CHANGED when permission, activity or bounds changed since `expected_bounds` were read,
// and with the enumeration, capture and encoding errors of the platform's completions.
Expected<std::vector<std::uint8_t>, ToolError> capture_main_display(plat::DisplayId display,
                                                                    const plat::Rect& expected_bounds);

}  // namespace halvix
