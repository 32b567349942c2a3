#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/geometry.hpp"
#include "platform/image.hpp"

namespace plat {

enum class ActivationPolicy : std::int32_t { regular = 0, accessory = 1, prohibited = 2 };

struct OverlayWindowConfig {
  Rect content_rect;
  std::uint64_t style_mask = 0;
  std::uint64_t backing = 2;
  bool defer = false;
  bool released_when_closed = false;
  bool opaque = false;
  bool clear_background = true;
  bool has_shadow = false;
  bool ignores_mouse_events = true;
  std::int64_t level = 0;
  std::uint64_t collection_behavior = 0;
};

// A borderless window of this process drawn above others (the AI cursor). Call from the main thread.
class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;
  // Origin of the frame in bottom-up screen coordinates (y measured from the main display's bottom).
  virtual void set_frame_origin(Point bottom_up_origin) = 0;
  virtual void set_image(const Image& image) = 0;
  virtual void order_front_regardless() = 0;
  virtual void order_out() = 0;
  virtual std::uint32_t window_number() = 0;
};

// The process's application object and main run loop.
class AppObject {
 public:
  virtual ~AppObject() = default;
  // Creates the shared application object once.
  virtual void ensure_shared_application() = 0;
  virtual void set_activation_policy(ActivationPolicy policy) = 0;
  // Runs the main thread's run loop for at most `duration` (clock time); returns early after wake_main_run_loop.
  virtual void run_main_loop_slice(std::chrono::nanoseconds duration) = 0;
  virtual void wake_main_run_loop() = 0;
  // nullptr when the window cannot be created.
  virtual std::unique_ptr<OverlayWindow> create_overlay_window(const OverlayWindowConfig& config) = 0;
};

}  // namespace plat
