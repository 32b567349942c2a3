#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/displays.hpp"
#include "platform/geometry.hpp"
#include "platform/image.hpp"

namespace plat {

struct ShareableWindow {
  std::uint32_t window_id = 0;
  Rect frame;
  std::optional<std::int32_t> owning_pid;  // nullopt: the window has no owning application
  bool on_screen = true;
};

struct ShareableDisplay {
  DisplayId display_id = 0;
  Rect frame;
};

struct ShareableContent {
  std::vector<ShareableWindow> windows;
  std::vector<ShareableDisplay> displays;
};

struct CaptureError {
  std::string localized_description;
};

// What to capture: one window on its own, or a display without the listed windows.
struct ContentFilter {
  enum class Kind { window, display };
  Kind kind = Kind::window;
  std::uint32_t window_id = 0;
  DisplayId display_id = 0;
  std::vector<std::uint32_t> excluded_windows;
};

struct StreamConfiguration {
  std::uint32_t width = 0;  // output pixels
  std::uint32_t height = 0;
  bool shows_cursor = true;
  bool scales_to_fit = false;
  bool ignore_shadows_single_window = false;
};

// Completions run on another thread, possibly late or never; callers bound their wait.
// Exactly one of content/image and error is set, or neither.
using ShareableContentHandler =
    std::function<void(std::optional<ShareableContent> content, std::optional<CaptureError> error)>;
using CaptureImageHandler =
    std::function<void(std::shared_ptr<const Image> image, std::optional<CaptureError> error)>;

// Whether the image encoders the host uses are available and work.
struct EncoderFaults {
  bool png_unavailable = false;
  bool png_finalize_fails = false;
  bool jpeg_unavailable = false;
  bool jpeg_encode_fails = false;
  bool image_allocation_fails = false;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  virtual void get_shareable_content(bool excluding_desktop_windows, bool on_screen_windows_only,
                                     ShareableContentHandler completion) = 0;
  virtual void capture_image(const ContentFilter& filter, const StreamConfiguration& configuration,
                             CaptureImageHandler completion) = 0;
  virtual EncoderFaults encoder_faults() = 0;
};

}  // namespace plat
