// `capture` and `capture_display` through the real binary against simulated desktops: the images answered,
// their sizes and content, and every way a capture can fail. Each host captures at most once, so most
// cases start a host of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/json_reader.hpp"
#include "protocol/json_value.hpp"
#include "platform/base64.hpp"
#include "support/decoded_image.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

using test::AnswerError;
using test::member;

const std::string kStart = "1717000000000001";

// The window under test (77, blue) of process `pid`, partly covered by a red window (78) of another process;
// `extra` adds members to the description's top level.
std::string desktop(std::int32_t pid, const std::string& window_bounds, const std::string& extra = "",
                    const std::string& display_bounds = "[0, 0, 1440, 900]") {
  const std::string other = std::to_string(pid + 1);
  return R"({"displays": [{"id": 3, "bounds": )" + display_bounds + R"(, "background": "#204060"}],
    "processes": [
      {"pid": )" + std::to_string(pid) + R"(, "start": ")" + kStart + R"(", "executable": "/Applications/Notes.app/Contents/MacOS/Notes", "app": {"name": "Notes"}},
      {"pid": )" + other + R"(, "executable": "/Applications/Other.app/Contents/MacOS/Other", "app": {"name": "Other"}}],
    "windows": [
      {"id": 78, "pid": )" + other + R"(, "bounds": [0, 0, 300, 250], "fill": "#ff0000"},
      {"id": 77, "pid": )" + std::to_string(pid) + R"(, "bounds": )" + window_bounds + R"(, "fill": "#3366cc"}])" +
         extra + "}";
}

Json target_json(std::int32_t pid, std::vector<double> bounds) {
  Json::Array b;
  for (double v : bounds) b.emplace_back(v);
  return Json::object({{"pid", pid}, {"process_start", kStart}, {"window_id", 77}, {"bounds", Json(std::move(b))}});
}

// One host with its own temporary directory (so its capture lock is its own) on the given desktop.
struct Host {
  explicit Host(const std::string& description, const std::string& clock_scale = "1")
      : file(description),
        host({file.environment(), "TMPDIR=" + dir.dir(), "HALVIX_SIM_CLOCK_SCALE=" + clock_scale,
              "HALVIX_SIM_LOG=" + dir.path("events.jsonl")}) {}

  // What the host asked the capture framework for: the logged "shareableContent" and "capture" entries
  // without their times and process ids.
  std::vector<Json> capture_requests() const {
    std::vector<Json> requests;
    std::ifstream log(dir.path("events.jsonl"));
    for (std::string line; std::getline(log, line);) {
      auto entry = parse_json(line);
      if (!entry) continue;
      const std::string& kind = entry->find("kind")->as_string();
      if (kind != "shareableContent" && kind != "capture") continue;
      entry->as_object().erase("t");
      entry->as_object().erase("host");
      requests.push_back(std::move(*entry));
    }
    return requests;
  }

  test::TempDir dir;
  test::SimDesktopFile file;
  test::InteractiveHost host;
};

// The two logged requests of a successful capture: the shareable content, then the image.
std::vector<Json> expected_requests(bool excluding_desktop_windows, bool on_screen_only, const char* filter,
                                    std::uint32_t id, std::uint32_t width, std::uint32_t height, bool cursor) {
  const Json at_once = Json::object({{"delayMs", 0}});
  return {Json::object({{"kind", "shareableContent"}, {"excludingDesktopWindows", excluding_desktop_windows},
                        {"onScreenWindowsOnly", on_screen_only}, {"outcome", at_once}}),
          Json::object({{"kind", "capture"}, {"filter", filter}, {"id", id}, {"width", width}, {"height", height},
                        {"showsCursor", cursor}, {"outcome", at_once}})};
}

// The image object's members checked against the expected kind and size; its data decoded.
std::vector<std::uint8_t> checked_image_bytes(const Json& image, const char* mime_type, std::uint32_t width,
                                              std::uint32_t height) {
  EXPECT_EQ(member(image, {"mimeType"}).as_string(), mime_type);
  EXPECT_EQ(member(image, {"width"}), Json(width));
  EXPECT_EQ(member(image, {"height"}), Json(height));
  auto bytes = plat::decode_base64(member(image, {"data"}).as_string());
  EXPECT_TRUE(bytes) << "data is not base64";
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

bool near_colour(const std::vector<std::uint8_t>& pixel, int r, int g, int b, int tolerance) {
  return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
         std::abs(pixel[2] - b) <= tolerance;
}

TEST(CaptureMethod, AnswersThePngOfTheWindowAloneAtItsPixelSize) {
  struct Case {
    std::vector<double> bounds;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {{100, 100, 500, 300}, 1000, 600},    // twice the point size
      {{50, 60, 3000, 1000}, 2048, 683},    // long side bounded
      {{200, 150, 2.5, 1500}, 3, 2048},     // 2048 / 1500 of each side
      {{10, 20, 100.25, 50.75}, 201, 102},  // halves round away from zero; wholly under the red window
  };
  const std::int32_t pid = test::unique_sim_pid(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bounds[2]) + "x" + std::to_string(c.bounds[3]));
    std::string bounds = "[" + std::to_string(c.bounds[0]) + ", " + std::to_string(c.bounds[1]) + ", " +
                         std::to_string(c.bounds[2]) + ", " + std::to_string(c.bounds[3]) + "]";
    Host h(desktop(pid, bounds));
    Json target = target_json(pid, c.bounds);
    Json answer = h.host.request("capture", Json::object({{"target", target}}));
    ASSERT_EQ(test::answer_error(answer), AnswerError{});
    Json result = test::answer_result(answer);
    EXPECT_EQ(member(result, {"target"}), target);
    auto png = test::decode_png(checked_image_bytes(member(result, {"image"}), "image/png", c.width, c.height));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, c.width);
    EXPECT_EQ(png->height, c.height);
    // The window alone: its own blue near the bottom right, never the red window lying over its corner.
    EXPECT_EQ(png->pixel(c.width - 1, c.height - 1), (std::vector<std::uint8_t>{0x33, 0x66, 0xcc, 0xff}));
    for (std::uint32_t y = 0; y < png->height; y += 7)
      for (std::uint32_t x = 0; x < png->width; x += 7) {
        auto p = png->pixel(x, y);
        ASSERT_FALSE(p[0] == 0xff && p[1] == 0 && p[2] == 0) << x << "," << y;
      }
    // Every window, on screen or not; the window alone at the computed size, without the cursor.
    EXPECT_EQ(h.capture_requests(), expected_requests(true, false, "window", 77, c.width, c.height, false));
  }
}

TEST(CaptureDisplayMethod, AnswersADecodableJpegOfTheMainDisplay) {
  struct Case {
    std::string display_bounds;
    double point_width, point_height;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {"[0, 0, 1440, 900]", 1440, 900, 1440, 900},  // never enlarged
      {"[0, 0, 2560, 1440]", 2560, 1440, 1600, 900},
      {"[0, 0, 1728, 1117]", 1728, 1117, 1600, 1034},
  };
  const std::int32_t pid = test::unique_sim_pid(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display_bounds);
    Host h(desktop(pid, "[400, 300, 600, 400]", "", c.display_bounds));
    Json answer = h.host.request("capture_display");
    ASSERT_EQ(test::answer_error(answer), AnswerError{});
    Json result = test::answer_result(answer);
    EXPECT_EQ(member(result, {"display"}), Json::object({{"scope", "main"},
                                                     {"pointWidth", c.point_width},
                                                     {"pointHeight", c.point_height}}));
    auto jpeg = test::decode_jpeg(checked_image_bytes(member(result, {"image"}), "image/jpeg", c.width, c.height));
    ASSERT_TRUE(jpeg);
    ASSERT_EQ(jpeg->width, c.width);
    ASSERT_EQ(jpeg->height, c.height);
    // Background, the red window in the top-left corner and the blue window, at their scaled places.
    const double s = double(c.width) / c.point_width;
    auto at = [&](double x, double y) { return jpeg->pixel(std::uint32_t(x * s), std::uint32_t(y * s)); };
    EXPECT_TRUE(near_colour(at(150, 150), 0xff, 0x00, 0x00, 24));
    EXPECT_TRUE(near_colour(at(950, 650), 0x33, 0x66, 0xcc, 24));
    EXPECT_TRUE(near_colour(at(1200, 100), 0x20, 0x40, 0x60, 24));
    // Desktop windows included, on-screen windows only; the display with the cursor.
    EXPECT_EQ(h.capture_requests(), expected_requests(false, true, "display", 3, c.width, c.height, true));
  }
}

TEST(CaptureMethod, RefusesUnsafeOrChangedTargets) {
  const std::int32_t pid = test::unique_sim_pid(2);
  const std::vector<double> bounds{100, 100, 500, 300};
  struct Case {
    const char* name;
    std::string extra;         // description members
    Json target;
    AnswerError error;
  };
  const Case cases[] = {
      {"moved while captured",
       R"(, "rules": [{"on": {"capture": true}, "do": [{"window": {"id": 77, "bounds": [101, 100, 500, 300]}}]}])",
       target_json(pid, bounds), {"TARGET_CHANGED", "Window owner or geometry changed; observe again"}},
      {"already moved", "", target_json(pid, {100, 100, 500, 301}),
       {"TARGET_CHANGED", "Window owner or geometry changed; observe again"}},
      {"another process's start", "",
       Json::object({{"pid", pid}, {"process_start", "1717000000000002"}, {"window_id", 77},
                     {"bounds", Json::array({100.0, 100.0, 500.0, 300.0})}}),
       {"TARGET_CHANGED", "PID was reused"}},
      {"closed while captured", R"(, "rules": [{"on": {"capture": true}, "do": [{"closeWindow": 77}]}])",
       target_json(pid, bounds), {"WINDOW_GONE", "Exact window no longer exists"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h(desktop(pid, "[100, 100, 500, 300]", c.extra));
    Json answer = h.host.request("capture", Json::object({{"target", c.target}}));
    EXPECT_EQ(test::answer_error(answer), c.error);
    EXPECT_EQ(answer.find("result") != nullptr, c.error.code.empty());
  }
}

TEST(CaptureMethod, NamesWhatTheShareableContentLacks) {
  const std::int32_t pid = test::unique_sim_pid(3);
  const std::string other = std::to_string(pid + 1);
  struct Case {
    const char* name;
    std::string window_members;
    AnswerError error;
  };
  const Case cases[] = {
      {"window not shareable", R"("shareable": false)", {"WINDOW_GONE", "Exact window no longer exists"}},
      {"window without an application", R"("ownerApplication": false)",
       {"TARGET_UNAVAILABLE", "Window has no application owner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string description = desktop(pid, "[100, 100, 500, 300]");
    description.replace(description.find(R"("fill": "#3366cc")"), 17, R"("fill": "#3366cc", )" + c.window_members);
    Host h(description);
    Json answer = h.host.request("capture", Json::object({{"target", target_json(pid, {100, 100, 500, 300})}}));
    EXPECT_EQ(test::answer_error(answer), c.error);
  }
}

// Planned completions of the simulated capture framework, for both methods: late or missing completions end
// in OBSERVATION_TIMEOUT after 5 s of host time (1 s here), and each failure reaches the caller with its own
// code.
TEST(CaptureMethods, CompletionFailuresAndTimeouts) {
  const std::int32_t pid = test::unique_sim_pid(4);
  struct Case {
    const char* name;
    std::string capture;  // the description's "capture" section
    AnswerError window;
    AnswerError display;
    // How much faster than real time the host's clock runs: where only a time-out can end the wait, fast; where a
    // late or timely completion races the time-out, slow enough that a busy machine keeps their order (at twice
    // real speed the completion and the time-out are two seconds and more of real time apart).
    const char* clock_scale = "2";
  };
  const Case cases[] = {
      {"content never comes", R"({"content": [{"delayMs": null}]})",
       {"OBSERVATION_TIMEOUT", "Window enumeration exceeded 5 seconds"},
       {"OBSERVATION_TIMEOUT", "Display enumeration timed out"}, "20"},
      {"content comes too late", R"({"content": [{"delayMs": 12000}]})",
       {"OBSERVATION_TIMEOUT", "Window enumeration exceeded 5 seconds"},
       {"OBSERVATION_TIMEOUT", "Display enumeration timed out"}},
      {"image never comes", R"({"image": [{"delayMs": null}]})",
       {"OBSERVATION_TIMEOUT", "Window capture exceeded 5 seconds"},
       {"OBSERVATION_TIMEOUT", "Display capture timed out"}, "20"},
      {"slow but in time", R"({"content": [{"delayMs": 1000}], "image": [{"delayMs": 1000}]})", {}, {}},
      {"content error", R"({"content": [{"error": "The user declined"}]})",
       {"WINDOW_ENUMERATION_FAILED", "The user declined"}, {"NO_OPERABLE_SCREEN", "Cannot enumerate displays"}},
      {"content empty", R"({"content": [{"empty": true}]})", {"WINDOW_ENUMERATION_FAILED", "No content returned"},
       {"NO_OPERABLE_SCREEN", "Cannot enumerate displays"}},
      {"image error", R"({"image": [{"error": "Stream failed to start"}]})",
       {"CAPTURE_FAILED", "Stream failed to start"}, {"CAPTURE_FAILED", "Display capture failed"}},
      {"image empty", R"({"image": [{"empty": true}]})", {"CAPTURE_FAILED", "No image returned"},
       {"CAPTURE_FAILED", "Display capture failed"}},
      {"encoders missing", R"({"encoder": {"pngUnavailable": true, "jpegUnavailable": true}})",
       {"CAPTURE_ENCODING_FAILED", "PNG encoder unavailable"},
       {"CAPTURE_ENCODING_FAILED", "JPEG encoder unavailable"}},
      {"encoders fail", R"({"encoder": {"pngFinalizeFails": true, "jpegEncodeFails": true}})",
       {"CAPTURE_ENCODING_FAILED", "PNG finalization failed"}, {"CAPTURE_ENCODING_FAILED", "JPEG encoding failed"}},
      {"no memory", R"({"encoder": {"imageAllocationFails": true}})",
       {"CAPTURE_ENCODING_FAILED", "Image allocation failed"},
       {"CAPTURE_ENCODING_FAILED", "Image allocation failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string description = desktop(pid, "[100, 100, 500, 300]", R"(, "capture": )" + c.capture);
    {
      Host h(description, c.clock_scale);
      Json answer = h.host.request("capture", Json::object({{"target", target_json(pid, {100, 100, 500, 300})}}));
      EXPECT_EQ(test::answer_error(answer), c.window);
    }
    {
      Host h(description, c.clock_scale);
      EXPECT_EQ(test::answer_error(h.host.request("capture_display")), c.display);
    }
  }
}

// Both capture methods refused: the host has captured already or owns a process.
void expect_no_more_captures(Host& h, const Json& capture_params) {
  EXPECT_EQ(test::answer_error(h.host.request("capture", capture_params)),
            (AnswerError{"CAPTURE_HELPER_REQUIRED", "ScreenCaptureKit capture requires a fresh unowned one-shot helper"}));
  EXPECT_EQ(test::answer_error(h.host.request("capture_display")),
            (AnswerError{"CAPTURE_HELPER_REQUIRED", "Display capture requires a fresh unowned one-shot helper"}));
}

TEST(CaptureMethods, PermissionsAndTheFreshHelperRule) {
  const std::int32_t pid = test::unique_sim_pid(5);
  const Json capture_params = Json::object({{"target", target_json(pid, {100, 100, 500, 300})}});
  {
    SCOPED_TRACE("without Screen Recording");
    Host h(desktop(pid, "[100, 100, 500, 300]", R"(, "permissions": {"screenCapture": false})"));
    EXPECT_EQ(test::answer_error(h.host.request("capture", capture_params)),
              (AnswerError{"SCREEN_PERMISSION_REQUIRED", "Screen Recording is not granted to this native host"}));
    Host d(desktop(pid, "[100, 100, 500, 300]", R"(, "permissions": {"screenCapture": false})"));
    EXPECT_EQ(test::answer_error(d.host.request("capture_display")),
              (AnswerError{"SCREEN_PERMISSION_REQUIRED", "Screen Recording is required"}));
  }
  {
    SCOPED_TRACE("without Accessibility both still capture");
    Host h(desktop(pid, "[100, 100, 500, 300]", R"(, "permissions": {"accessibility": false})"));
    EXPECT_EQ(test::answer_error(h.host.request("capture", capture_params)), AnswerError{});
    Host d(desktop(pid, "[100, 100, 500, 300]", R"(, "permissions": {"accessibility": false})"));
    EXPECT_EQ(test::answer_error(d.host.request("capture_display")), AnswerError{});
  }
  {
    SCOPED_TRACE("a malformed target is refused before the lock, so the helper may still capture");
    Host h(desktop(pid, "[100, 100, 500, 300]"));
    EXPECT_EQ(test::answer_error(h.host.request(
                  "capture", Json::object({{"target", target_json(pid, {100, 100, 0, 300})}}))),
              (AnswerError{"INVALID_TARGET", "Invalid process/window identity or geometry"}));
    EXPECT_EQ(test::answer_error(h.host.request("capture", capture_params)), AnswerError{});
    expect_no_more_captures(h, capture_params);
  }
  {
    SCOPED_TRACE("a failed capture keeps the lock: the helper is spent");
    Host h(desktop(pid, "[100, 100, 500, 300]", R"(, "capture": {"image": [{"error": "Stream failed"}]})"));
    EXPECT_EQ(test::answer_error(h.host.request("capture_display")).code, "CAPTURE_FAILED");
    EXPECT_EQ(test::answer_error(h.host.request("capture_display")).code, "CAPTURE_HELPER_REQUIRED");
  }
  {
    SCOPED_TRACE("claim closes capture; claim after a capture is allowed");
    const Json identity = Json::object(
        {{"pid", pid}, {"process_start", kStart}, {"executable", "/Applications/Notes.app/Contents/MacOS/Notes"}});
    {
      Host h(desktop(pid, "[100, 100, 500, 300]"));
      EXPECT_EQ(test::answer_error(h.host.request("capture_display")), AnswerError{});
      EXPECT_EQ(test::answer_error(h.host.request("claim", identity)), AnswerError{});
    }  // ends that host and its ownership of the process
    Host c(desktop(pid, "[100, 100, 500, 300]"));
    EXPECT_EQ(test::answer_error(c.host.request("claim", identity)), AnswerError{});
    expect_no_more_captures(c, capture_params);
  }
}

}  // namespace
}  // namespace halvix
