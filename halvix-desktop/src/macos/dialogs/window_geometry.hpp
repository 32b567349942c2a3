// Matching accessibility windows to the window server's windows by frame, with the small tolerance that
// dialogs need (their accessibility frame and their window server bounds may differ by rounding).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "macos/window_list.hpp"
#include "platform/geometry.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

// Each of the four numbers differs by less than 2 points.
bool frames_nearly_equal(const plat::Rect& frame, const std::array<double, 4>& bounds);

// The number of the first listed window of the pid whose bounds nearly equal the frame; null without one
// (or without a frame).
Json matching_window_number(const std::vector<WindowInfo>& windows, std::int32_t pid,
                            const std::optional<plat::Rect>& frame);

}  // namespace halvix
