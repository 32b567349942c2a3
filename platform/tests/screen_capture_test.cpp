#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include <mutex>

#include "platform/sim/clocks.hpp"
#include "support/manual_desktop.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using plat::ContentFilter;
using plat::StreamConfiguration;

const char* kDesktop = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 100, 50], "background": "#000000"},
               {"id": 2, "bounds": [100, 0, 100, 50], "active": false}],
  "processes": [{"pid": 4195100, "executable": "/a", "app": {"name": "A"}},
                {"pid": 4195101, "executable": "/b", "app": {"name": "B", "hidden": true}}],
  "ax": {"4195100": {"application": {"windows": ["w"]},
                     "nodes": {"w": {"AXRole": "AXWindow", "children": ["b"]},
                               "b": {"AXRole": "AXButton", "frame": [70, 35, 10, 10]}}}},
  "windows": [
    {"id": 5, "pid": 4195100, "layer": 3, "bounds": [0, 0, 10, 10], "fill": "#00ff00", "alpha": 0.5},
    {"id": 6, "pid": 4195100, "bounds": [50, 0, 50, 50], "fill": "#ff0000", "ax": "w"},
    {"id": 7, "pid": 4195100, "bounds": [40, 20, 30, 30], "fill": "#0000ff", "shareable": false, "ownerApplication": false},
    {"id": 8, "pid": 4195101, "bounds": [0, 0, 100, 50], "fill": "#ffffff"},
    {"id": 9, "pid": 4195100, "layer": -2147483623, "bounds": [0, 0, 100, 50], "fill": "#101010", "onScreen": false}
  ],
  "capture": {"content": [{"delayMs": 200}, {"error": "The user declined"}, {"empty": true}],
              "image": [{"delayMs": null}]}
})";

// Waits (on a real clock) for a completion that runs on another thread.
template <class Result>
struct Completion {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<Result> result;
  void set(Result value) {
    std::lock_guard lock(mutex);
    result = std::move(value);
    done.notify_all();
  }
  std::optional<Result> wait(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    done.wait_for(lock, limit, [&] { return result.has_value(); });
    return result;
  }
};

using ContentResult = std::pair<std::optional<plat::ShareableContent>, std::optional<plat::CaptureError>>;
using ImageResult = std::pair<std::shared_ptr<const plat::Image>, std::optional<plat::CaptureError>>;

ContentResult content(plat::sim::Desktop& desktop, bool exclude_desktop, bool on_screen_only) {
  auto completion = std::make_shared<Completion<ContentResult>>();
  desktop.screen_capture().get_shareable_content(exclude_desktop, on_screen_only, [completion](auto c, auto e) {
    completion->set({std::move(c), std::move(e)});
  });
  return *completion->wait();
}

std::optional<ImageResult> capture(plat::sim::Desktop& desktop, ContentFilter filter, std::uint32_t w, std::uint32_t h,
                                   std::chrono::milliseconds limit = 10s) {
  auto completion = std::make_shared<Completion<ImageResult>>();
  StreamConfiguration configuration;
  configuration.width = w;
  configuration.height = h;
  desktop.screen_capture().capture_image(filter, configuration, [completion](auto image, auto error) {
    completion->set({std::move(image), std::move(error)});
  });
  return completion->wait(limit);
}

std::array<int, 3> pixel(const plat::Image& image, std::uint32_t x, std::uint32_t y) {
  const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

ContentFilter display_filter(plat::DisplayId id, std::vector<std::uint32_t> excluded = {}) {
  ContentFilter filter;
  filter.kind = ContentFilter::Kind::display;
  filter.display_id = id;
  filter.excluded_windows = std::move(excluded);
  return filter;
}

ContentFilter window_filter(std::uint32_t id) {
  ContentFilter filter;
  filter.window_id = id;
  return filter;
}

TEST(ShareableContent, ListsShareableWindowsAndLiveDisplaysAfterThePlannedOutcomes) {
  auto clock = std::make_shared<plat::sim::ScaledClock>(20.0);
  auto desktop = plat::sim::Desktop::from_json(kDesktop, {clock, {}});
  auto started = clock->monotonic_now();
  auto delayed = content(*desktop, true, false);
  EXPECT_GE(clock->monotonic_now() - started, 200ms) << "the first completion is planned 200 ms late";
  ASSERT_TRUE(delayed.first);
  std::vector<std::uint32_t> ids;
  for (const auto& window : delayed.first->windows) ids.push_back(window.window_id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{5, 6, 8})) << "unshareable and desktop windows left out";
  ASSERT_EQ(delayed.first->displays.size(), 1u);
  EXPECT_EQ(delayed.first->displays[0].display_id, 1u);
  EXPECT_EQ(delayed.first->windows[1].frame, (plat::Rect{50, 0, 50, 50}));
  EXPECT_EQ(delayed.first->windows[1].owning_pid, 4195100);

  auto declined = content(*desktop, true, false);
  EXPECT_FALSE(declined.first);
  EXPECT_EQ(declined.second->localized_description, "The user declined");
  auto empty = content(*desktop, true, false);
  EXPECT_FALSE(empty.first);
  EXPECT_FALSE(empty.second);

  auto all = content(*desktop, false, false);
  EXPECT_EQ(all.first->windows.size(), 4u);
  auto on_screen = content(*desktop, false, true);
  EXPECT_EQ(on_screen.first->windows.size(), 2u) << "the hidden application's window is off screen";
}

TEST(ScreenCapture, DisplaysArePaintedBackToFrontAndScaled) {
  ManualDesktop sim(kDesktop);
  auto& desktop = *sim.desktop;
  auto never = capture(desktop, display_filter(1), 100, 50, 300ms);
  EXPECT_FALSE(never) << "the first capture's completion never comes";

  auto shot = capture(desktop, display_filter(1), 200, 100);
  ASSERT_TRUE(shot && shot->first);
  const auto& image = *shot->first;
  EXPECT_EQ(image.width, 200u);
  EXPECT_EQ(image.height, 100u);
  struct Case {
    std::uint32_t x, y;
    std::array<int, 3> rgb;
  } cases[] = {
      {190, 98, {255, 0, 0}},    // window 6 below its title-bar band
      {150, 40, {231, 0, 0}},    // window 6's title-bar band darkens it
      {100, 90, {255, 0, 0}},    // window 6 is in front of window 7
      {90, 99, {0, 0, 255}},     // window 7 where window 6 does not cover it
      {60, 95, {0, 0, 0}},       // background
      {10, 18, {0, 122, 0}},     // window 5 at half alpha, its band darkening it too
      {150, 75, {58, 122, 254}}, // window 6's button
  };
  for (const auto& c : cases) EXPECT_EQ(pixel(image, c.x, c.y), c.rgb) << c.x << "," << c.y;

  auto without_red = capture(desktop, display_filter(1, {6}), 100, 50);
  EXPECT_EQ(pixel(*without_red->first, 55, 49), (std::array<int, 3>{0, 0, 255})) << "window 7 shows without window 6";
  auto inactive = capture(desktop, display_filter(2), 10, 10);
  EXPECT_FALSE(inactive->first);
  EXPECT_TRUE(inactive->second);
}

TEST(ScreenCapture, WindowCapturesShowTheWindowAlone) {
  ManualDesktop sim(kDesktop);
  capture(*sim.desktop, display_filter(1), 1, 1, 300ms);  // uses up the planned silent completion
  auto shot = capture(*sim.desktop, window_filter(6), 5, 5);
  ASSERT_TRUE(shot && shot->first);
  EXPECT_EQ(pixel(*shot->first, 4, 4), (std::array<int, 3>{255, 0, 0}));
  auto hidden = capture(*sim.desktop, window_filter(8), 5, 5);
  EXPECT_FALSE(hidden->first);
  auto captures = sim.log("capture");
  ASSERT_EQ(captures.size(), 3u);
  EXPECT_EQ(captures[0]["outcome"], "never");
  EXPECT_EQ(captures[1]["filter"], "window");
  EXPECT_EQ(captures[1]["id"], 6);
}

TEST(ScreenCapture, CaptureRulesChangeTheDesktopAsTheCaptureIsTaken) {
  ManualDesktop sim(R"({
    "processes": [{"pid": 4195100, "executable": "/a", "app": {"name": "A"}}],
    "windows": [{"id": 6, "pid": 4195100, "bounds": [0, 0, 50, 50]}],
    "rules": [{"on": {"capture": true}, "do": [{"window": {"id": 6, "bounds": [1, 0, 50, 50]}}], "once": true}],
    "capture": {"encoder": {"pngFinalizeFails": true}}})");
  auto shot = capture(*sim.desktop, window_filter(6), 50, 50);
  ASSERT_TRUE(shot && shot->first);
  auto list = *sim.desktop->window_server().copy_window_list(plat::WindowListOption::all);
  EXPECT_EQ(*list[0].find(plat::window_key::kBounds)->find("X")->number(), 1);
  EXPECT_TRUE(sim.desktop->screen_capture().encoder_faults().png_finalize_fails);
  EXPECT_FALSE(sim.desktop->screen_capture().encoder_faults().jpeg_unavailable);
}

}  // namespace

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Another process started on a written screen captures what this desktop showed then, overlay images included.
TEST(ScreenCapture, WrittenScreensCaptureAsTheDesktopDidAtThatEntry) {
  const halvix::test::TempDir scratch;
  const std::filesystem::path dir = scratch.dir();
  std::string description = kDesktop;
  description.erase(description.find(R"(,
  "capture")"), std::string::npos);
  description += "}";
  auto clock = std::make_shared<plat::sim::ManualClock>();
  auto desktop = plat::sim::Desktop::from_json(description, {clock, {}, dir.string()});

  desktop->apply(R"({"window": {"id": 6, "bounds": [10, 5, 50, 40]}})");  // entry 1
  plat::OverlayWindowConfig config;
  config.content_rect = plat::Rect{0, 0, 4, 4};
  config.level = 1000;
  auto overlay = desktop->app().create_overlay_window(config);  // entry 2
  plat::Image square{4, 4, std::vector<std::uint8_t>(64, 0)};
  for (std::size_t i = 0; i < square.rgba.size(); i += 4) square.rgba[i + 1] = square.rgba[i + 3] = 255;
  overlay->set_image(square);                  // entry 3
  overlay->set_frame_origin({80, 40});         // entry 4: top-left (80, 6)
  overlay->order_front_regardless();           // entry 5

  const auto screen = [&](int entry) { return dir / (std::to_string(::getpid()) + "-" + std::to_string(entry) + ".json"); };
  ASSERT_TRUE(std::filesystem::exists(screen(5)));
  auto now = capture(*desktop, display_filter(1), 100, 50);
  auto later = plat::sim::Desktop::from_json(read_text(screen(5)), {clock, {}});
  auto seen = capture(*later, display_filter(1), 100, 50);
  ASSERT_TRUE(now && now->first && seen && seen->first);
  EXPECT_EQ(seen->first->rgba, now->first->rgba);
  EXPECT_EQ(pixel(*seen->first, 81, 7), (std::array<int, 3>{0, 255, 0})) << "the overlay's image";

  auto earlier = plat::sim::Desktop::from_json(read_text(screen(1)), {clock, {}});
  auto before_overlay = capture(*earlier, display_filter(1), 100, 50);
  ASSERT_TRUE(before_overlay && before_overlay->first);
  EXPECT_EQ(pixel(*before_overlay->first, 81, 7), (std::array<int, 3>{0, 0, 0})) << "no overlay yet";
  EXPECT_EQ(pixel(*before_overlay->first, 12, 40), (std::array<int, 3>{255, 0, 0})) << "window 6 already moved";

  EXPECT_THROW(plat::sim::Desktop::from_json(description, {clock, {}, (dir / "missing").string()}),
               plat::sim::DescriptionError);
}

}  // namespace

namespace {

std::vector<std::uint8_t> capture_fields(const std::string& field, const std::string& secret) {
  const nlohmann::json description = {
      {"displays", {{{"id", 1}, {"bounds", {0, 0, 300, 100}}}}},
      {"processes", {{{"pid", 4195110}, {"executable", "/f"}, {"app", {{"name", "F"}}}}}},
      {"ax",
       {{"4195110",
         {{"application", {{"windows", {"w"}}}},
          {"nodes",
           {{"w", {{"AXRole", "AXWindow"}, {"children", {"field", "secret"}}}},
            {"field", {{"AXRole", "AXTextField"}, {"AXValue", field}, {"frame", {10, 30, 280, 28}}}},
            {"secret", {{"AXRole", "AXSecureTextField"}, {"AXValue", secret}, {"frame", {10, 64, 280, 28}}}}}}}}}},
      {"windows", {{{"id", 1}, {"pid", 4195110}, {"bounds", {0, 0, 300, 100}}, {"ax", "w"}}}}};
  ManualDesktop sim(description.dump());
  auto shot = capture(*sim.desktop, display_filter(1), 300, 100);
  return shot && shot->first ? shot->first->rgba : std::vector<std::uint8_t>{};
}

// A capture shows what a field holds, but a password field only as many bullets as it has characters.
TEST(ScreenCapture, FieldsShowTheirValuesAndPasswordFieldsOnlyBullets) {
  const auto base = capture_fields("", "hunter2");
  ASSERT_FALSE(base.empty());
  struct Case {
    const char* field;
    const char* secret;
    bool same_as_base;
  } cases[] = {
      {"Hello", "hunter2", false},  // the field's text shows
      {"", "abcdefg", true},        // another password of the same length looks the same
      {"", "hunter22", false},      // one more bullet
  };
  for (const auto& c : cases) {
    EXPECT_EQ(capture_fields(c.field, c.secret) == base, c.same_as_base) << c.field << " / " << c.secret;
  }
}

}  // namespace
