#pragma once
// A continuous capture of one window: frames of the window alone, scaled to an output size, delivered as
// they are painted until the stream is stopped or stops on its own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/screen_capture.hpp"

namespace plat {

struct WindowStreamConfiguration {
  std::uint32_t window_id = 0;
  std::uint32_t width = 0;  // output pixels; the window's content is scaled to fit
  std::uint32_t height = 0;
  std::chrono::nanoseconds minimum_frame_interval{66'666'667};  // at most one frame per interval
  bool shows_cursor = false;
};

// One frame: 32-bit BGRA rows top to bottom, each `bytes_per_row` long (at least width * 4; the rest is
// padding). Timestamps are on the platform clock's uptime, rising from frame to frame.
struct WindowStreamFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t bytes_per_row = 0;
  std::vector<std::uint8_t> bgra;
  std::chrono::nanoseconds presentation_time{0};
  std::chrono::nanoseconds duration{0};
};

// Frames arrive on a thread of the stream, one at a time; the handler must not stop the stream itself.
using WindowFrameHandler = std::function<void(std::shared_ptr<const WindowStreamFrame> frame)>;
// Called once, on a thread of the stream, when the stream ends on its own (the window went, or a fault).
using WindowStreamStoppedHandler = std::function<void(CaptureError error)>;

class WindowStream {
 public:
  virtual ~WindowStream() = default;
  // Starts capturing; an error means nothing was started. Call once.
  virtual std::optional<CaptureError> start() = 0;
  // Stops capturing and returns once no handler runs any more. Never call from a handler.
  virtual void stop() = 0;
};

// Creates the streams of the screen-capture framework.
class WindowStreams {
 public:
  virtual ~WindowStreams() = default;
  // nullptr with `error` set when the stream cannot be made (or its output not registered).
  virtual std::unique_ptr<WindowStream> create_window_stream(const WindowStreamConfiguration& configuration,
                                                             WindowFrameHandler frames,
                                                             WindowStreamStoppedHandler stopped,
                                                             std::optional<CaptureError>& error) = 0;
};

// The installed platform's window streams (the simulated desktop's on this system).
WindowStreams& window_streams();

}  // namespace plat
