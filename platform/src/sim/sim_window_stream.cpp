// Window streams of the simulated desktop: a thread per stream paints the window as its captures do, at
// most once per frame interval on the desktop clock, and hands over frames in BGRA with padded rows.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "painter.hpp"
#include "platform/platform.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

constexpr std::size_t kRowAlignment = 64;

// Animated windows show a dark bar that moves across them with the desktop's time.
void paint_motion(Image& image, double elapsed_ms) {
  if (image.width < 4) return;
  const std::uint32_t bar = std::max<std::uint32_t>(2, image.width / 40);
  const auto travel = image.width - bar;
  const auto left = static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed_ms / 4) % travel);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + left) * 4];
    for (std::uint32_t x = 0; x < bar; ++x, p += 4) {
      p[0] = 40;
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max<std::uint32_t>(image.height, 1));
      p[2] = 90;
      p[3] = 255;
    }
  }
}

void to_bgra(const Image& image, WindowStreamFrame& frame) {
  frame.width = image.width;
  frame.height = image.height;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  frame.bytes_per_row = (row + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  frame.bgra.assign(frame.bytes_per_row * image.height, 0);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const auto* from = &image.rgba[y * row];
    auto* to = &frame.bgra[y * frame.bytes_per_row];
    for (std::size_t x = 0; x < row; x += 4) {
      to[x] = from[x + 2];
      to[x + 1] = from[x + 1];
      to[x + 2] = from[x];
      to[x + 3] = from[x + 3];
    }
  }
}

class SimWindowStream final : public WindowStream {
 public:
  SimWindowStream(Desktop::Impl& desktop, WindowStreamConfiguration configuration, StreamOutcome outcome,
                  WindowFrameHandler frames, WindowStreamStoppedHandler stopped)
      : d_(desktop),
        configuration_(configuration),
        outcome_(std::move(outcome)),
        frames_(std::move(frames)),
        stopped_(std::move(stopped)) {}

  ~SimWindowStream() override { stop(); }

  std::optional<CaptureError> start() override {
    auto lock = d_.enter();
    if (outcome_.start_error) {
      d_.log("stream", {{"op", "startFailed"}, {"id", configuration_.window_id}});
      return CaptureError{*outcome_.start_error};
    }
    if (!find_window(d_.state, configuration_.window_id)) {
      d_.log("stream", {{"op", "startFailed"}, {"id", configuration_.window_id}});
      return CaptureError{"The window to capture is not available"};
    }
    d_.log("stream", {{"op", "start"},
                      {"id", configuration_.window_id},
                      {"width", configuration_.width},
                      {"height", configuration_.height},
                      {"showsCursor", configuration_.shows_cursor}});
    started_at_ms_ = d_.elapsed_ms();
    lock.unlock();
    thread_ = std::thread([this] { run(); });
    return std::nullopt;
  }

  void stop() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  enum class Step { frame, nothing, ended };

  void run() {
    std::chrono::nanoseconds last_time{0};
    std::vector<std::uint8_t> last_pixels;
    while (!stopping()) {
      std::optional<CaptureError> failure;
      std::optional<Image> image;
      std::chrono::nanoseconds now{0};
      {
        auto lock = d_.enter();
        now = d_.clock->uptime();
        const double elapsed = d_.elapsed_ms();
        const WindowState* window = find_window(d_.state, configuration_.window_id);
        if (outcome_.fail_after_ms && elapsed - started_at_ms_ >= static_cast<double>(*outcome_.fail_after_ms)) {
          failure = CaptureError{outcome_.error};
        } else if (!window) {
          failure = CaptureError{"The window is no longer available"};
        } else if (window_on_screen(d_.state, *window)) {
          image = paint_window(d_.state, *window, configuration_.width, configuration_.height);
          const auto& motion = window->motion;
          if (motion.animated && (!motion.animated_until_ms || elapsed < *motion.animated_until_ms)) {
            paint_motion(*image, elapsed);
          }
          if (!motion.continuous_frames && image->rgba == last_pixels) image.reset();
        }
        if (failure) d_.log("stream", {{"op", "stopped"}, {"id", configuration_.window_id}});
      }
      if (failure) {
        if (!stopping() && stopped_) stopped_(*failure);
        return;
      }
      if (image) {
        auto frame = std::make_shared<WindowStreamFrame>();
        to_bgra(*image, *frame);
        last_pixels = std::move(image->rgba);
        frame->presentation_time = std::max(now, last_time + std::chrono::nanoseconds(1));
        frame->duration = configuration_.minimum_frame_interval;
        last_time = frame->presentation_time;
        if (frames_) frames_(std::move(frame));
      }
      // The next frame is due one interval after this one began, however long painting took.
      const auto due = now + configuration_.minimum_frame_interval;
      std::unique_lock lock(mutex_);
      for (auto left = due - d_.clock->uptime(); left.count() > 0 && !stopping_; left = due - d_.clock->uptime()) {
        wake_.wait_for(lock, d_.clock->to_real(left));
      }
    }
  }

  bool stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  Desktop::Impl& d_;
  WindowStreamConfiguration configuration_;
  StreamOutcome outcome_;
  WindowFrameHandler frames_;
  WindowStreamStoppedHandler stopped_;
  double started_at_ms_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Used when the installed platform has no window streams (a test's own platform).
class NoWindowStreams final : public WindowStreams {
 public:
  std::unique_ptr<WindowStream> create_window_stream(const WindowStreamConfiguration&, WindowFrameHandler,
                                                     WindowStreamStoppedHandler,
                                                     std::optional<CaptureError>& error) override {
    error = CaptureError{"Window streams are not available"};
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<WindowStream> SimWindowStreams::create_window_stream(const WindowStreamConfiguration& configuration,
                                                                     WindowFrameHandler frames,
                                                                     WindowStreamStoppedHandler stopped,
                                                                     std::optional<CaptureError>& error) {
  if (configuration.width == 0 || configuration.height == 0) {
    error = CaptureError{"The stream configuration has no output size"};
    return nullptr;
  }
  auto lock = d_.enter();
  StreamOutcome outcome;
  if (!d_.state.stream_outcomes.empty()) {
    outcome = d_.state.stream_outcomes.front();
    d_.state.stream_outcomes.erase(d_.state.stream_outcomes.begin());
  }
  return std::make_unique<SimWindowStream>(d_, configuration, std::move(outcome), std::move(frames),
                                           std::move(stopped));
}

WindowStreams& Desktop::window_streams() { return impl_->window_streams; }

}  // namespace plat::sim

namespace plat {

WindowStreams& window_streams() {
  if (auto* desktop = dynamic_cast<sim::Desktop*>(&current())) return desktop->window_streams();
  static sim::NoWindowStreams none;
  return none;
}

}  // namespace plat
