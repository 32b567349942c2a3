#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "platform/window_stream.hpp"

namespace {

using namespace std::chrono_literals;

const char* kDesktop = R"({
  "processes": [{"pid": 4195200, "executable": "/a", "app": {"name": "A"}},
                {"pid": 4195201, "executable": "/b", "app": {"name": "B", "hidden": true}}],
  "windows": [
    {"id": 1, "pid": 4195200, "bounds": [0, 0, 60, 40], "fill": "#ff0000"},
    {"id": 2, "pid": 4195200, "bounds": [10, 10, 60, 40], "fill": "#00ff00", "animated": true},
    {"id": 3, "pid": 4195200, "bounds": [20, 20, 60, 40], "fill": "#0000ff", "streamFrames": "continuous"},
    {"id": 4, "pid": 4195201, "bounds": [0, 0, 60, 40]}
  ],
  "capture": {"stream": [{"startError": "The stream could not start"}, {"failAfterMs": 500, "error": "Lost"}]}
})";

// Collects what a stream hands over, from its thread.
struct Received {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::shared_ptr<const plat::WindowStreamFrame>> frames;
  std::optional<plat::CaptureError> stopped;

  plat::WindowFrameHandler frame_handler() {
    return [this](std::shared_ptr<const plat::WindowStreamFrame> frame) {
      std::lock_guard lock(mutex);
      frames.push_back(std::move(frame));
      changed.notify_all();
    };
  }
  plat::WindowStreamStoppedHandler stopped_handler() {
    return [this](plat::CaptureError error) {
      std::lock_guard lock(mutex);
      stopped = std::move(error);
      changed.notify_all();
    };
  }
  bool wait_stopped(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return stopped.has_value(); });
  }
  // Waits (on a real clock) until at least `count` frames came; false when they did not.
  bool wait_frames(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return frames.size() >= count; });
  }
  std::size_t frame_count() {
    std::lock_guard lock(mutex);
    return frames.size();
  }
};

class WindowStreamTest : public ::testing::Test {
 protected:
  // Plans of the description are consumed in order: the first stream fails to start, the second stops
  // on its own after 500 ms; the streams of a test begin after these two have been used up.
  void SetUp() override {
    clock_ = std::make_shared<plat::sim::ScaledClock>(10.0);
    desktop_ = plat::sim::Desktop::from_json(kDesktop, {clock_, {}});
  }

  std::unique_ptr<plat::WindowStream> stream(std::uint32_t window, Received& received, std::uint32_t width = 30,
                                             std::uint32_t height = 20) {
    plat::WindowStreamConfiguration configuration;
    configuration.window_id = window;
    configuration.width = width;
    configuration.height = height;
    std::optional<plat::CaptureError> error;
    auto made = desktop_->window_streams().create_window_stream(configuration, received.frame_handler(),
                                                               received.stopped_handler(), error);
    EXPECT_FALSE(error);
    return made;
  }

  void use_up_planned_outcomes() {
    Received ignored;
    auto failing = stream(1, ignored);
    ASSERT_TRUE(failing->start());
    auto lost = stream(1, ignored);
    ASSERT_FALSE(lost->start());
    ASSERT_TRUE(ignored.wait_stopped());
  }

  std::shared_ptr<plat::sim::ScaledClock> clock_;
  std::shared_ptr<plat::sim::Desktop> desktop_;
};

TEST_F(WindowStreamTest, PlannedOutcomesFailTheStartOrStopTheStreamLater) {
  Received failing;
  auto first = stream(1, failing);
  const auto error = first->start();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localized_description, "The stream could not start");

  Received lost;
  auto second = stream(1, lost);
  const auto started = clock_->monotonic_now();
  ASSERT_FALSE(second->start());
  ASSERT_TRUE(lost.wait_stopped());
  EXPECT_EQ(lost.stopped->localized_description, "Lost");
  EXPECT_GE(clock_->monotonic_now() - started, 500ms);
  second->stop();
}

TEST_F(WindowStreamTest, FramesAreTheWindowAloneInPaddedBgraRowsWithRisingTimes) {
  use_up_planned_outcomes();
  Received received;
  auto animated = stream(2, received, 30, 20);
  ASSERT_FALSE(animated->start());
  ASSERT_TRUE(received.wait_frames(3));
  animated->stop();
  const std::size_t after_stop = received.frame_count();
  clock_->sleep_for(300ms);
  EXPECT_EQ(received.frame_count(), after_stop) << "no frame after stop() returned";
  ASSERT_GE(after_stop, 3u);

  for (std::size_t i = 0; i < received.frames.size(); ++i) {
    const auto& frame = *received.frames[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(frame.width, 30u);
    EXPECT_EQ(frame.height, 20u);
    EXPECT_EQ(frame.bytes_per_row, 128u) << "rows padded to 64 bytes";
    EXPECT_EQ(frame.bgra.size(), 128u * 20);
    EXPECT_EQ(frame.duration, plat::WindowStreamConfiguration{}.minimum_frame_interval);
    // Bottom-right pixel: the green fill, in blue-green-red-alpha order.
    const auto* corner = &frame.bgra[19 * frame.bytes_per_row + 29 * 4];
    EXPECT_EQ((std::array<int, 4>{corner[0], corner[1], corner[2], corner[3]}), (std::array<int, 4>{0, 255, 0, 255}));
    if (i > 0) {
      EXPECT_GE(frame.presentation_time - received.frames[i - 1]->presentation_time, 66ms) << "at most 15 a second";
      EXPECT_NE(frame.bgra, received.frames[i - 1]->bgra) << "an animated window changes";
    }
  }
}

TEST_F(WindowStreamTest, AStillWindowGivesFramesOnlyOnChangeUnlessContinuous) {
  use_up_planned_outcomes();
  Received still;
  Received continuous;
  auto on_change = stream(1, still);
  auto every_interval = stream(3, continuous);
  ASSERT_FALSE(on_change->start());
  ASSERT_FALSE(every_interval->start());
  ASSERT_TRUE(still.wait_frames(1));
  // Once the continuous stream of an unchanging window has given four frames, the other has had time too.
  ASSERT_TRUE(continuous.wait_frames(4));
  EXPECT_EQ(still.frame_count(), 1u) << "one frame, then nothing changes";
  desktop_->apply(R"({"window": {"id": 1, "alpha": 0.5}})");
  ASSERT_TRUE(still.wait_frames(2)) << "the change shows";
  ASSERT_TRUE(continuous.wait_frames(continuous.frame_count() + 3));
  EXPECT_EQ(still.frame_count(), 2u) << "the change shows once";
  on_change->stop();
  every_interval->stop();
}

TEST_F(WindowStreamTest, TheStreamEndsWithAnErrorWhenItsWindowGoes) {
  use_up_planned_outcomes();
  Received received;
  auto window = stream(1, received);
  ASSERT_FALSE(window->start());
  desktop_->apply(R"({"closeWindow": 1})");
  ASSERT_TRUE(received.wait_stopped());
  EXPECT_EQ(received.stopped->localized_description, "The window is no longer available");
  window->stop();

  Received missing;
  auto gone = stream(1, missing);
  EXPECT_TRUE(gone->start()) << "a stream of a window that does not exist does not start";
}

TEST_F(WindowStreamTest, ShareableContentTellsWhichWindowsAreOnScreen) {
  struct Result {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<plat::ShareableContent> content;
  };
  auto result = std::make_shared<Result>();
  desktop_->screen_capture().get_shareable_content(true, false, [result](auto content, auto) {
    std::lock_guard lock(result->mutex);
    result->content = std::move(content);
    result->done.notify_all();
  });
  std::unique_lock lock(result->mutex);
  ASSERT_TRUE(result->done.wait_for(lock, 10s, [&] { return result->content.has_value(); }));
  std::map<std::uint32_t, bool> on_screen;
  for (const auto& window : result->content->windows) on_screen[window.window_id] = window.on_screen;
  EXPECT_EQ(on_screen, (std::map<std::uint32_t, bool>{{1, true}, {2, true}, {3, true}, {4, false}}));
}

}  // namespace
