// The AI cursor through the real host: where its frames go, when it hides, how a glide within the hide time
// starts where the last one ended, the pulse after a click, and the switch that turns it off.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "macos/cursor/ai_cursor_switch.hpp"
#include "protocol/json_writer.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_result;
using test::fill_template;
using test::member;
using test::ObservedApp;
using test::unique_sim_pid;

constexpr std::uint32_t kWindow = 7002;

// One application in front with one window centred at (400, 300).
const char* const kCanvasDesktop = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "main": true}],
  "processes": [
    {"pid": {PID}, "start": "1717000000000011", "executable": "/Applications/Canvas.app/Contents/MacOS/Canvas",
     "app": {"name": "Canvas", "active": true}}
  ],
  "ax": {"{PID}": {"application": {"AXRole": "AXApplication", "windows": ["window"]},
                   "nodes": {"window": {"AXRole": "AXWindow", "AXTitle": "Sketch", "AXMinimized": false}}}},
  "windows": [{"id": 7002, "pid": {PID}, "bounds": [100, 100, 600, 400], "ax": "window"}]
})";

struct Frame {
  double x, y;  // the cursor's tip
  double t;     // simulated ms
};

// Frames are drawn on the host's main thread some time after they were posted, and a frame whose animation was
// superseded meanwhile is dropped. So the tests judge the frames that were drawn (on the glide, in order) and time
// the hide and the pulse from input the host logged before it posted them, never from a frame's drawing time.
class CursorSession {
 public:
  explicit CursorSession(double clock_scale, std::vector<std::string> environment = {})
      : session_(fill_template(kCanvasDesktop, {{"PID", std::to_string(unique_sim_pid(0))}}), unique_sim_pid(0),
                 with_scale(clock_scale, std::move(environment))) {}

  // attention raises the window and glides the cursor to its centre; the simulated time of the raise.
  double glide_to_window() {
    const std::size_t raises = session_.log("axAction").size();
    const Json result = answer_result(session_.request("attention", Json::object({{"message", "Look"}})));
    EXPECT_EQ(member(result, {"window", "windowId"}), Json(kWindow));
    const auto actions = session_.log("axAction");
    EXPECT_GT(actions.size(), raises) << "the window was not raised";
    return actions.size() > raises ? member(actions[raises], {"t"}).as_double() : 0;
  }
  // Frames drawn so far; the window's top-down origin is the tip less 14 points on both axes.
  std::vector<Frame> frames() {
    std::vector<Frame> frames;
    for (const Json& entry : session_.log("overlay")) {
      if (member(entry, {"op"}) != Json("frame")) continue;
      frames.push_back({member(entry, {"x"}).as_double() + 14, member(entry, {"y"}).as_double() + 14,
                        member(entry, {"t"}).as_double()});
    }
    return frames;
  }
  // Waits until `count` frames have been drawn.
  std::vector<Frame> wait_for_frames(std::size_t count) {
    wait_for_overlay([&](const std::vector<Json>&) { return frames().size() >= count; });
    return frames();
  }
  // Waits until the cursor has been ordered out `count` times; the simulated time of the last one.
  double wait_for_hides(std::size_t count) {
    std::optional<double> out;
    wait_for_overlay([&](const std::vector<Json>& overlay) {
      std::size_t seen = 0;
      for (const Json& entry : overlay) {
        if (member(entry, {"op"}) == Json("out") && ++seen == count) out = member(entry, {"t"}).as_double();
      }
      return out.has_value();
    });
    EXPECT_TRUE(out.has_value()) << "the cursor was not hidden";
    return out.value_or(0);
  }
  ObservedApp& session() { return session_; }

 private:
  static std::vector<std::string> with_scale(double clock_scale, std::vector<std::string> environment) {
    environment.push_back("HALVIX_SIM_CLOCK_SCALE=" + std::to_string(clock_scale));
    return environment;
  }
  void wait_for_overlay(const std::function<bool(const std::vector<Json>&)>& done) {
    for (std::size_t i = 0; i < 1200 && !done(session_.log("overlay")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  ObservedApp session_;
};

// The eight glide points from the given start to the centre, eased out.
std::vector<std::pair<double, double>> eased_glide(double from_x, double from_y) {
  std::vector<std::pair<double, double>> points;
  for (int i = 1; i <= 8; ++i) {
    const double rest = 1 - i / 8.0;
    const double eased = 1 - rest * rest * rest;
    points.emplace_back(from_x + (400 - from_x) * eased, from_y + (300 - from_y) * eased);
  }
  return points;
}

void expect_glide(const std::vector<Frame>& frames, std::size_t first, double from_x, double from_y,
                  const char* which) {
  ASSERT_GE(frames.size(), first + 8) << which;
  const auto expected = eased_glide(from_x, from_y);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(frames[first + i].x, expected[i].first, 1e-9) << which << " frame " << i + 1;
    EXPECT_NEAR(frames[first + i].y, expected[i].second, 1e-9) << which << " frame " << i + 1;
  }
}

std::size_t frames_at_centre(const std::vector<Frame>& frames, std::size_t from) {
  std::size_t count = 0;
  for (std::size_t i = from; i < frames.size(); ++i) count += frames[i].x == 400 && frames[i].y == 300;
  return count;
}

// The glide's eight frames, the 120 ms the raise settles before it, and the 2.8 s after it.
constexpr double kHideAfterRaise = 120 + 8 * 16 + 2800;

TEST(AiCursor, GlidesInFromAboveLeftTrailsAndHidesAfterItsTime) {
  // Real time: the third glide must come within the second's hide time, which a request round trip on a busy
  // machine must not outlast.
  CursorSession cursor(1);
  const double raised = cursor.glide_to_window();
  const double hidden_at = cursor.wait_for_hides(1);
  auto frames = cursor.frames();
  // Eight glide frames from 70 points left of and 50 above the centre, then the trail's eight frames there:
  // nothing supersedes them, so every one is drawn.
  expect_glide(frames, 0, 330, 250, "first glide");
  ASSERT_EQ(frames.size(), 16u);
  EXPECT_EQ(frames_at_centre(frames, 7), 9u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i].t, frames[i - 1].t);
  EXPECT_GE(hidden_at - raised, kHideAfterRaise);
  EXPECT_GE(hidden_at, frames.back().t);

  // After hiding, the next glide enters from above left again (all its frames drawn before the third glide
  // starts); a glide within the hide time starts where the cursor is, so all its frames are at the centre and no
  // trail follows; only the last glide's hide comes.
  cursor.glide_to_window();
  expect_glide(cursor.wait_for_frames(24), 16, 330, 250, "glide after the hide");
  const double last_raised = cursor.glide_to_window();
  const double second_hide = cursor.wait_for_hides(2);
  frames = cursor.frames();
  // The second glide's trail may be cut short by the third glide, whose eight frames all come.
  EXPECT_EQ(frames_at_centre(frames, 23), frames.size() - 23);
  EXPECT_GE(frames.size(), 24u + 8u);
  EXPECT_LE(frames.size(), 24u + 8u + 8u);
  EXPECT_GE(second_hide - last_raised, kHideAfterRaise);

  std::size_t created = 0, outs = 0;
  for (const Json& entry : cursor.session().log("overlay")) {
    created += member(entry, {"op"}) == Json("create");
    outs += member(entry, {"op"}) == Json("out");
    if (member(entry, {"op"}) == Json("create")) {
      EXPECT_EQ(member(entry, {"level"}), Json(25));
      EXPECT_EQ(member(entry, {"collectionBehavior"}), Json(337));
      EXPECT_EQ(member(entry, {"ignoresMouseEvents"}), Json(true));
    }
  }
  EXPECT_EQ(created, 1u);
  EXPECT_EQ(outs, 2u);
  const auto policies = cursor.session().log("activationPolicy");
  ASSERT_FALSE(policies.empty());
  EXPECT_EQ(member(policies.back(), {"policy"}), Json(1));
}

TEST(AiCursor, AClickGlidesThenPulsesAtThePoint) {
  CursorSession cursor(4);
  const Json answer = cursor.session().act_fresh(kWindow, "e0", Json::object({{"action", "clickAt"}, {"x", 300}, {"y", 200}}));
  ASSERT_TRUE(answer_result(answer).is_object()) << to_compact_json(answer);
  cursor.wait_for_hides(1);
  const auto frames = cursor.frames();
  ASSERT_GE(frames.size(), 18u);
  // The click point is the window's centre. The click supersedes the glide's trail; the pulse's ten frames all
  // come, the last of them at least nine frame times after the click's last input, which precedes the pulse.
  expect_glide(frames, 0, 330, 250, "glide to the click");
  EXPECT_GE(frames_at_centre(frames, 7), 11u);
  const auto input = cursor.session().log("input");
  ASSERT_FALSE(input.empty());
  EXPECT_GE(frames.back().t - member(input.back(), {"t"}).as_double(), 9 * 35);
}

TEST(AiCursor, TheEnvironmentSwitchTurnsItOff) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"0", false}, {"off", false}, {"OFF", false}, {"No", false}, {"fAlSe", false},
      {"off ", true}, {" 0", true}, {"yes", true}, {"", true}, {"1", true}};
  for (const auto& [value, shown] : cases) {
    EXPECT_EQ(ai_cursor_switch_allows(value), shown) << '"' << value << '"';
  }
  EXPECT_TRUE(ai_cursor_switch_allows(std::nullopt));

  for (const auto& [value, shown] : {std::pair{"OFF", false}, std::pair{"off ", true}}) {
    CursorSession cursor(10, {std::string("HALVIX_AI_CURSOR=") + value});
    cursor.glide_to_window();
    if (shown) cursor.wait_for_hides(1);
    EXPECT_EQ(cursor.frames().size(), shown ? 16u : 0u) << '"' << value << '"';
  }
}

}  // namespace
}  // namespace halvix
