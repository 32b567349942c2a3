#include "macos/cursor/ai_cursor_overlay.hpp"

#include <memory>

#include "platform/platform.hpp"
#include "protocol/main_thread_queue.hpp"

namespace halvix {
namespace {

constexpr std::int64_t kOverlayLevel = 25;
// Can join all spaces, stationary, ignores cycle, full-screen auxiliary.
constexpr std::uint64_t kOverlayCollectionBehavior = 337;

// Only the main thread touches this slot.
std::unique_ptr<plat::OverlayWindow>& overlay_slot() {
  static std::unique_ptr<plat::OverlayWindow> window;
  return window;
}

std::unique_ptr<plat::OverlayWindow> create_ai_cursor_overlay() {
  plat::Platform& platform = plat::current();
  for (const char* needed : {"NSApplication", "NSWindow", "NSImage", "NSImageView", "NSColor"}) {
    if (!platform.class_available(needed)) return nullptr;
  }
  platform.app().set_activation_policy(plat::ActivationPolicy::accessory);
  plat::OverlayWindowConfig config;
  config.content_rect = {0, 0, kAiCursorWidth, kAiCursorHeight};
  config.style_mask = 0;
  config.backing = 2;
  config.defer = false;
  config.released_when_closed = false;
  config.opaque = false;
  config.clear_background = true;
  config.has_shadow = false;
  config.ignores_mouse_events = true;
  config.level = kOverlayLevel;
  config.collection_behavior = kOverlayCollectionBehavior;
  auto window = platform.app().create_overlay_window(config);
  if (window) window->set_image(draw_ai_cursor_image({}));
  return window;
}

double main_display_height() {
  plat::Displays& displays = plat::current().displays();
  return displays.bounds(displays.main_display_id()).height;
}

void update_ai_cursor_overlay(const AiCursorFrame& frame) {
  auto& window = overlay_slot();
  if (!window) window = create_ai_cursor_overlay();
  if (!window) return;  // the next frame tries again
  window->set_image(draw_ai_cursor_image(frame.look));
  window->set_frame_origin({frame.x - kAiCursorHotSpot,
                            main_display_height() - (frame.y - kAiCursorHotSpot) - kAiCursorHeight});
  window->order_front_regardless();
}

bool is_current(const AiCursorFrame& frame) {
  if (ai_cursor_visibility_generation().load(std::memory_order_acquire) != frame.visibility) return false;
  return !frame.motion || ai_cursor_motion_generation().load(std::memory_order_acquire) == *frame.motion;
}

// Frames are shown promptly: the main thread is woken instead of waiting out its run-loop slice.
void post_and_wake(MainThreadQueue::Job job) {
  if (main_thread_queue().post(std::move(job))) plat::current().app().wake_main_run_loop();
}

}  // namespace

std::atomic<std::uint64_t>& ai_cursor_visibility_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

std::atomic<std::uint64_t>& ai_cursor_motion_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

void post_ai_cursor_frame(const AiCursorFrame& frame) {
  post_and_wake([frame] {
    if (is_current(frame)) update_ai_cursor_overlay(frame);
  });
}

void post_hide_ai_cursor(std::uint64_t visibility) {
  post_and_wake([visibility] {
    if (ai_cursor_visibility_generation().load(std::memory_order_acquire) != visibility) return;
    if (auto& window = overlay_slot()) window->order_out();
  });
}

}  // namespace halvix
