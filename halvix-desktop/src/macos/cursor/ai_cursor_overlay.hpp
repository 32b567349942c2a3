// The AI cursor's window, owned by the main thread: frames and the hide step arrive as main-thread jobs and
// are dropped when the animation that made them has been superseded.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "macos/cursor/ai_cursor_image.hpp"

namespace halvix {

// Raised by every glide (visibility) and by every glide or pulse (motion).
std::atomic<std::uint64_t>& ai_cursor_visibility_generation();
std::atomic<std::uint64_t>& ai_cursor_motion_generation();

struct AiCursorFrame {
  double x = 0;  // the hot spot, in global top-down points
  double y = 0;
  AiCursorLook look;
  std::uint64_t visibility = 0;
  std::optional<std::uint64_t> motion;  // trail and pulse frames also need the motion generation current
};

// Queue one frame or the hide step for the main thread (dropped when the queue is full).
void post_ai_cursor_frame(const AiCursorFrame& frame);
void post_hide_ai_cursor(std::uint64_t visibility);

}  // namespace halvix
