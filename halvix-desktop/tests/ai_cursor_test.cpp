// The AI cursor through the real host: where its frames go, when it hides, how a glide within the hide time
// starts where the last one ended, the pulse after a click, and the switch that turns it off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "macos/cursor/ai_cursor_switch.hpp"
#include "protocol/json_writer.hpp"
#include "support/event_wait.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_result;
using test::fill_template;
using test::member;
using test::ObservedApp;
using test::unique_sim_pid;
using test::wait_for_event;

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

class CursorSession {
 public:
  // The frame timing checks allow 100 ms of simulated time for a frame to reach the overlay: at four times the
  // speed that is 25 ms, too little for a sanitizer build, which therefore runs in real time.
  explicit CursorSession(std::vector<std::string> environment = {"HALVIX_SIM_CLOCK_SCALE=" +
                                                                  std::to_string(4.0 / HALVIX_TEST_SLOWDOWN)})
      : session_(fill_template(kCanvasDesktop, {{"PID", std::to_string(unique_sim_pid(0))}}), unique_sim_pid(0),
                 std::move(environment)) {}

  // attention glides the cursor to the window's centre.
  void glide_to_window() {
    const Json result = answer_result(session_.request("attention", Json::object({{"message", "Look"}})));
    ASSERT_EQ(member(result, {"window", "windowId"}), Json(kWindow));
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
  // Waits until the cursor has been ordered out `count` times; the simulated time of the last one.
  double wait_for_hides(std::size_t count) {
    std::optional<Json> out;
    for (std::size_t i = 0; i < 200 && !out; ++i) {
      std::size_t seen = 0;
      for (const Json& entry : session_.log("overlay")) {
        if (member(entry, {"op"}) == Json("out") && ++seen == count) out = entry;
      }
      if (!out) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(out.has_value()) << "the cursor was not hidden";
    return out ? member(*out, {"t"}).as_double() : 0;
  }
  ObservedApp& session() { return session_; }

 private:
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

TEST(AiCursor, GlidesInFromAboveLeftTrailsAndHidesAfterItsTime) {
  CursorSession cursor;
  cursor.glide_to_window();
  const double hidden_at = cursor.wait_for_hides(1);
  auto frames = cursor.frames();
  // Eight glide frames from 70 points left of and 50 above the centre, then the trail's eight frames there.
  expect_glide(frames, 0, 330, 250, "first glide");
  ASSERT_EQ(frames.size(), 16u);
  EXPECT_EQ(frames_at_centre(frames, 7), 9u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i].t, frames[i - 1].t);
  // The hide step comes 2.8 s after the glide's last frame.
  EXPECT_GE(hidden_at - frames[7].t, 2700);
  EXPECT_LT(hidden_at - frames[7].t, 8000);

  // After hiding, the next glide enters from above left again; a glide within the hide time starts where the
  // cursor is, so all its frames are at the centre and no trail follows; only the last glide's hide comes.
  cursor.glide_to_window();
  cursor.glide_to_window();
  const double second_hide = cursor.wait_for_hides(2);
  frames = cursor.frames();
  expect_glide(frames, 16, 330, 250, "glide after the hide");
  ASSERT_GE(frames.size(), 32u);
  EXPECT_EQ(frames_at_centre(frames, 23), frames.size() - 23);
  EXPECT_GE(second_hide - frames.back().t, 2700);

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
  CursorSession cursor;
  const Json answer = cursor.session().act_fresh(kWindow, "e0", Json::object({{"action", "clickAt"}, {"x", 300}, {"y", 200}}));
  ASSERT_TRUE(answer_result(answer).is_object()) << to_compact_json(answer);
  cursor.wait_for_hides(1);
  const auto frames = cursor.frames();
  ASSERT_GE(frames.size(), 18u);
  // The click point is the window's centre; the ten pulse frames come after the glide's last frame.
  expect_glide(frames, 0, 330, 250, "glide to the click");
  EXPECT_GE(frames_at_centre(frames, 7), 11u);
  EXPECT_GE(frames.back().t - frames[7].t, 9 * 35 - 20);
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
    CursorSession cursor({"HALVIX_SIM_CLOCK_SCALE=10", std::string("HALVIX_AI_CURSOR=") + value});
    cursor.glide_to_window();
    if (shown) cursor.wait_for_hides(1);
    EXPECT_EQ(cursor.frames().size(), shown ? 16u : 0u) << '"' << value << '"';
  }
}

}  // namespace
}  // namespace halvix
