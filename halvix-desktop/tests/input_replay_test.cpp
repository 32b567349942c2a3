// Remote input replay against the simulated desktop: strict checks of each event, and the system-wide
// events it posts (read back from the desktop's event log) with their flags, positions and release order.
#include "macos/remote_screen/input_replay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

#include "platform/sim/desktop.hpp"
#include "protocol/json_reader.hpp"
#include "support/interactive_host.hpp"

namespace halvix {
namespace {

using test::member;
const MainDisplay kDisplay{7, {0, 0, 1512, 982}};

class InputReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { use_desktop(R"({"displays": [{"id": 7, "bounds": [0, 0, 1512, 982]}]})"); }

  void use_desktop(const std::string& description) {
    desktop_ = plat::sim::Desktop::from_json(description);
    plat::install(desktop_);
    seen_ = 0;
  }

  // The events posted to the HID tap since the last call, one short text each.
  std::vector<std::string> posted() {
    std::vector<std::string> texts;
    const auto log = desktop_->event_log();
    for (; seen_ < log.size(); ++seen_) {
      const auto entry = parse_json(log[seen_]);
      if (!entry || entry->find("kind")->as_string() != "input") continue;
      EXPECT_EQ(entry->find("target")->as_string(), "hid");
      texts.push_back(describe(*entry));
    }
    return texts;
  }

  // Replays one event given as JSON text.
  std::optional<ToolError> replay(const std::string& event, bool control = true, bool fresh = true,
                                  const MainDisplay& display = kDisplay) {
    auto parsed = parse_json(event);
    EXPECT_TRUE(parsed.has_value()) << event;
    return replay_input_event(state_, *parsed, display, control, fresh);
  }

  // Replays with the next sequence number filled in: `fields` are the members after "sequence".
  std::optional<ToolError> send(const std::string& fields, bool control = true, bool fresh = true) {
    return replay(R"({"sequence":)" + std::to_string(state_.last_sequence + 1) + "," + fields + "}", control, fresh);
  }

  static std::string number(const Json& value) {
    std::ostringstream text;
    text << std::setprecision(15) << value.as_double();
    return text.str();
  }

  static std::string describe(const Json& entry) {
    const std::string event = member(entry, {"event"}).as_string();
    const std::string flags = " flags=" + number(member(entry, {"flags"}));
    if (event == "key") {
      return "key " + number(member(entry, {"keycode"})) + (member(entry, {"down"}).as_bool() ? " down" : " up") + flags;
    }
    if (event == "mouse") {
      return "mouse type=" + number(member(entry, {"type"})) + " at " + number(member(entry, {"x"})) + "," +
             number(member(entry, {"y"})) + " button=" + number(member(entry, {"button"})) + flags;
    }
    const auto& wheels = member(entry, {"wheels"}).as_array();
    return "scroll " + member(entry, {"unit"}).as_string() + " count=" + number(member(entry, {"wheelCount"})) + " wheels=" +
           number(wheels[0]) + "," + number(wheels[1]) + "," + number(wheels[2]) +
           (entry.find("x") ? " located" : " at cursor") + flags;
  }

  std::shared_ptr<plat::sim::Desktop> desktop_;
  std::size_t seen_ = 0;
  RemoteInputState state_ = RemoteInputState::at_display_origin(kDisplay.bounds);
};

std::string code_and_message(const std::optional<ToolError>& error) {
  return error ? std::string(error->code) + ": " + error->message : "ok";
}

TEST_F(InputReplayTest, ValidationOfEachEvent) {
  struct Case {
    const char* name;
    std::uint64_t last_sequence;
    std::string event;
    std::string outcome;
    std::uint64_t last_sequence_after;
  };
  const Case cases[] = {
      {"not an object", 0, R"([1])", "DESKTOP_INPUT_INVALID: Expected input object", 0},
      {"no sequence", 0, R"({"type":"ping"})", "DESKTOP_INPUT_INVALID: Missing sequence", 0},
      {"sequence 1.0", 0, R"({"sequence":1.0,"type":"ping"})", "DESKTOP_INPUT_INVALID: Missing sequence", 0},
      {"sequence 1e0", 0, R"({"sequence":1e0,"type":"ping"})", "DESKTOP_INPUT_INVALID: Missing sequence", 0},
      {"sequence -1", 0, R"({"sequence":-1,"type":"ping"})", "DESKTOP_INPUT_INVALID: Missing sequence", 0},
      {"sequence as text", 0, R"({"sequence":"1","type":"ping"})", "DESKTOP_INPUT_INVALID: Missing sequence", 0},
      {"first event numbered 2", 0, R"({"sequence":2,"type":"ping"})",
       "DESKTOP_INPUT_SEQUENCE: Input cannot be replayed", 0},
      {"repeated sequence", 4, R"({"sequence":4,"type":"ping"})", "DESKTOP_INPUT_SEQUENCE: Input cannot be replayed", 4},
      {"largest sequence", 18446744073709551614u, R"({"sequence":18446744073709551615,"type":"ping"})", "ok",
       18446744073709551615u},
      {"no type", 0, R"({"sequence":1})", "DESKTOP_INPUT_INVALID: Unsupported input", 1},
      {"unknown type", 0, R"({"sequence":1,"type":"wheel"})", "DESKTOP_INPUT_INVALID: Unsupported input", 1},
      {"type in other case", 0, R"({"sequence":1,"type":"Ping"})", "DESKTOP_INPUT_INVALID: Unsupported input", 1},
      {"ping with a member more", 0, R"({"sequence":1,"type":"ping","x":0})",
       "DESKTOP_INPUT_INVALID: Unexpected input fields", 1},
      {"release with a member more", 0, R"({"sequence":1,"type":"release","code":"KeyA"})",
       "DESKTOP_INPUT_INVALID: Unexpected input fields", 1},
      {"key with a pointer member", 0, R"({"sequence":1,"type":"key","code":"KeyA","down":true,"x":0})",
       "DESKTOP_INPUT_INVALID: Unexpected input fields", 1},
      {"key name in other case", 0, R"({"sequence":1,"type":"key","code":"keya","down":true})",
       "DESKTOP_KEY_UNSUPPORTED: Unsupported physical key", 1},
      {"key without a name", 0, R"({"sequence":1,"type":"key","down":true})",
       "DESKTOP_KEY_UNSUPPORTED: Unsupported physical key", 1},
      {"key name not a string", 0, R"({"sequence":1,"type":"key","code":0,"down":true})",
       "DESKTOP_KEY_UNSUPPORTED: Unsupported physical key", 1},
      {"key direction as a number", 0, R"({"sequence":1,"type":"key","code":"KeyA","down":1})",
       "DESKTOP_INPUT_INVALID: Missing key direction", 1},
      {"key without direction", 0, R"({"sequence":1,"type":"key","code":"KeyA"})",
       "DESKTOP_INPUT_INVALID: Missing key direction", 1},
      {"x above 1", 0, R"({"sequence":1,"type":"pointer","action":"move","x":1.5,"y":0,"button":-1})",
       "DESKTOP_INPUT_INVALID: Invalid x", 1},
      {"x below 0", 0, R"({"sequence":1,"type":"pointer","action":"move","x":-0.1,"y":0,"button":-1})",
       "DESKTOP_INPUT_INVALID: Invalid x", 1},
      {"x as text", 0, R"({"sequence":1,"type":"pointer","action":"move","x":"0.5","y":0,"button":-1})",
       "DESKTOP_INPUT_INVALID: Invalid x", 1},
      {"x checked before y", 0, R"({"sequence":1,"type":"pointer","action":"move","x":2,"y":2,"button":-1})",
       "DESKTOP_INPUT_INVALID: Invalid x", 1},
      {"y missing", 0, R"({"sequence":1,"type":"pointer","action":"move","x":0,"button":-1})",
       "DESKTOP_INPUT_INVALID: Invalid y", 1},
      {"button 1", 0, R"({"sequence":1,"type":"pointer","action":"down","x":0,"y":0,"button":1})",
       "DESKTOP_INPUT_INVALID: Invalid button", 1},
      {"button 0.0", 0, R"({"sequence":1,"type":"pointer","action":"down","x":0,"y":0,"button":0.0})",
       "DESKTOP_INPUT_INVALID: Invalid button", 1},
      {"button missing", 0, R"({"sequence":1,"type":"pointer","action":"move","x":0,"y":0})",
       "DESKTOP_INPUT_INVALID: Invalid button", 1},
      {"down without a button", 0, R"({"sequence":1,"type":"pointer","action":"down","x":0,"y":0,"button":-1})",
       "DESKTOP_INPUT_INVALID: Invalid pointer action", 1},
      {"unknown action", 0, R"({"sequence":1,"type":"pointer","action":"click","x":0,"y":0,"button":0})",
       "DESKTOP_INPUT_INVALID: Invalid pointer action", 1},
      {"scroll y 501", 0, R"({"sequence":1,"type":"scroll","x":0,"y":501})", "DESKTOP_INPUT_INVALID: Invalid scroll", 1},
      {"scroll y 1.5", 0, R"({"sequence":1,"type":"scroll","x":0,"y":1.5})", "DESKTOP_INPUT_INVALID: Invalid scroll", 1},
      {"scroll x 1e2", 0, R"({"sequence":1,"type":"scroll","x":1e2,"y":0})", "DESKTOP_INPUT_INVALID: Invalid scroll", 1},
      {"scroll y missing", 0, R"({"sequence":1,"type":"scroll","x":0})", "DESKTOP_INPUT_INVALID: Invalid scroll", 1},
      {"scroll at the limits", 0, R"({"sequence":1,"type":"scroll","x":-500,"y":500})", "ok", 1},
      {"members may be omitted", 0, R"({"sequence":1,"type":"ping"})", "ok", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state_ = RemoteInputState::at_display_origin(kDisplay.bounds);
    state_.last_sequence = c.last_sequence;
    EXPECT_EQ(code_and_message(replay(c.event)), c.outcome);
    EXPECT_EQ(state_.last_sequence, c.last_sequence_after);
  }
  // Refused events post nothing; only the accepted scroll did.
  EXPECT_EQ(posted(), std::vector<std::string>{"scroll pixel count=2 wheels=-500,500,0 at cursor flags=0"});
}

TEST_F(InputReplayTest, DenialsReleaseEverythingHeldFirstWhilePingAndReleasePassWithoutControl) {
  struct Case {
    const char* name;
    bool control;
    bool fresh;
    std::string desktop_change;  // an action applied to the simulated desktop, or ""
  };
  const Case cases[] = {
      {"view mode", false, true, ""},
      {"no fresh image", true, false, ""},
      {"Accessibility revoked", true, true, R"({"revoke": "accessibility"})"},
      {"display inactive", true, true, R"({"display": {"id": 7, "active": false}})"},
      {"display moved", true, true, R"({"display": {"id": 7, "bounds": [1, 0, 1512, 982]}})"},
      {"display resized", true, true, R"({"display": {"id": 7, "bounds": [0, 0, 1512, 983]}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    state_ = RemoteInputState::at_display_origin(kDisplay.bounds);
    ASSERT_EQ(code_and_message(send(R"("type":"key","code":"ShiftLeft","down":true)")), "ok");
    ASSERT_EQ(code_and_message(send(R"("type":"key","code":"KeyA","down":true)")), "ok");
    ASSERT_EQ(code_and_message(send(R"("type":"pointer","action":"down","x":0.5,"y":0,"button":2)")), "ok");
    posted();
    if (!c.desktop_change.empty()) desktop_->apply(c.desktop_change);
    posted();

    EXPECT_EQ(code_and_message(send(R"("type":"ping")", c.control, c.fresh)), "ok");
    for (const std::string fields : {R"("type":"key","code":"KeyB","down":true)",
                                     R"("type":"pointer","action":"move","x":0,"y":0,"button":-1)",
                                     R"("type":"scroll","x":0,"y":1)"}) {
      EXPECT_EQ(code_and_message(send(fields, c.control, c.fresh)),
                "DESKTOP_INPUT_DENIED: Control permission, display or fresh image missing");
    }
    EXPECT_EQ(posted(), (std::vector<std::string>{"key 0 up flags=0", "key 56 up flags=0",
                                                  "mouse type=4 at 755.5,0 button=1 flags=0"}));
    EXPECT_TRUE(state_.held_keys.empty());
    EXPECT_TRUE(state_.held_buttons.empty());
    EXPECT_EQ(state_.last_sequence, 7u);
    EXPECT_EQ(code_and_message(send(R"("type":"release")", c.control, c.fresh)), "ok");
  }
}

TEST_F(InputReplayTest, ModifiersCountInTheirOwnPressAndNotInTheirOwnRelease) {
  for (const std::string fields : {
           R"("type":"key","code":"ShiftLeft","down":true)", R"("type":"key","code":"KeyA","down":true)",
           R"("type":"key","code":"KeyA","down":false)", R"("type":"key","code":"ShiftLeft","down":false)",
           R"("type":"key","code":"MetaRight","down":true)", R"("type":"key","code":"ControlLeft","down":true)",
           R"("type":"key","code":"AltRight","down":true)", R"("type":"key","code":"ShiftRight","down":true)",
           R"("type":"key","code":"Digit5","down":true)", R"("type":"key","code":"F1","down":false)"}) {
    EXPECT_EQ(code_and_message(send(fields)), "ok") << fields;
  }
  EXPECT_EQ(posted(), (std::vector<std::string>{
                          "key 56 down flags=131072",
                          "key 0 down flags=131072",
                          "key 0 up flags=131072",
                          "key 56 up flags=0",
                          "key 54 down flags=1048576",
                          "key 59 down flags=1310720",
                          "key 61 down flags=1835008",
                          "key 60 down flags=1966080",
                          "key 23 down flags=1966080",
                          "key 122 up flags=1966080",  // releasing a key that is not held is harmless
                      }));
}

TEST_F(InputReplayTest, PointerPositionsEventTypesAndButtons) {
  const std::vector<std::string> steps = {
      R"("type":"pointer","action":"move","x":1,"y":1,"button":-1)",
      R"("type":"pointer","action":"down","x":0,"y":-0.0,"button":0)",
      R"("type":"pointer","action":"move","x":0.5,"y":0.5,"button":-1)",
      R"("type":"pointer","action":"down","x":0.5,"y":0.5,"button":2)",
      R"("type":"pointer","action":"move","x":0.25,"y":0.5,"button":0)",
      R"("type":"pointer","action":"up","x":0.25,"y":0.5,"button":0)",
      R"("type":"pointer","action":"move","x":0.25,"y":0.75,"button":2)",
      R"("type":"pointer","action":"up","x":0.25,"y":0.75,"button":2)",
      R"("type":"pointer","action":"move","x":0,"y":0,"button":0)",
  };
  for (const auto& fields : steps) EXPECT_EQ(code_and_message(send(fields)), "ok") << fields;
  EXPECT_EQ(posted(), (std::vector<std::string>{
                          "mouse type=5 at 1511,981 button=0 flags=0",
                          "mouse type=1 at 0,0 button=0 flags=0",
                          "mouse type=6 at 755.5,490.5 button=0 flags=0",
                          "mouse type=3 at 755.5,490.5 button=1 flags=0",
                          "mouse type=6 at 377.75,490.5 button=1 flags=0",  // right held: right button
                          "mouse type=2 at 377.75,490.5 button=1 flags=0",
                          "mouse type=7 at 377.75,735.75 button=1 flags=0",
                          "mouse type=4 at 377.75,735.75 button=1 flags=0",
                          "mouse type=5 at 0,0 button=0 flags=0",
                      }));

  // A display away from the origin offsets the pointer, which is stored before the button is checked.
  use_desktop(R"({"displays": [{"id": 7, "bounds": [-1512, -10, 1512, 982]}]})");
  const MainDisplay left_of_main{7, {-1512, -10, 1512, 982}};
  state_ = RemoteInputState::at_display_origin(left_of_main.bounds);
  EXPECT_EQ(state_.pointer, (plat::Point{-1512, -10}));
  EXPECT_EQ(code_and_message(replay(R"({"sequence":1,"type":"pointer","action":"down","x":1,"y":0,"button":1})",
                                    true, true, left_of_main)),
            "DESKTOP_INPUT_INVALID: Invalid button");
  EXPECT_EQ(state_.pointer, (plat::Point{-1, -10}));
  EXPECT_TRUE(posted().empty());
}

TEST_F(InputReplayTest, ScrollAndReleaseOrder) {
  EXPECT_EQ(code_and_message(send(R"("type":"scroll","x":0,"y":120)")), "ok");
  EXPECT_EQ(code_and_message(send(R"("type":"key","code":"KeyQ","down":true)")), "ok");
  EXPECT_EQ(code_and_message(send(R"("type":"key","code":"KeyA","down":true)")), "ok");
  EXPECT_EQ(code_and_message(send(R"("type":"pointer","action":"down","x":0.5,"y":0.5,"button":2)")), "ok");
  EXPECT_EQ(code_and_message(send(R"("type":"scroll","x":-7,"y":0)")), "ok");
  posted();
  EXPECT_EQ(code_and_message(send(R"("type":"release")")), "ok");
  EXPECT_EQ(posted(), (std::vector<std::string>{"key 0 up flags=0", "key 12 up flags=0",
                                                "mouse type=4 at 755.5,490.5 button=1 flags=0"}));
  EXPECT_EQ(code_and_message(send(R"("type":"release")")), "ok");
  EXPECT_TRUE(posted().empty()) << "nothing is held any more";
}

TEST_F(InputReplayTest, ScrollWheelsAreNegatedAndCarryNoPosition) {
  EXPECT_EQ(code_and_message(send(R"("type":"key","code":"MetaLeft","down":true)")), "ok");
  EXPECT_EQ(code_and_message(send(R"("type":"scroll","x":0,"y":120)")), "ok");
  EXPECT_EQ(code_and_message(send(R"("type":"scroll","x":-7,"y":-500)")), "ok");
  EXPECT_EQ(posted(), (std::vector<std::string>{"key 55 down flags=1048576",
                                                "scroll pixel count=2 wheels=-120,0,0 at cursor flags=0",
                                                "scroll pixel count=2 wheels=500,7,0 at cursor flags=0"}));
}

}  // namespace
}  // namespace halvix
