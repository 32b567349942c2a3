// attention through the real host: which window comes forward and where, what the notification says, the
// notifier program's exit status and time limit, and the refusals that notify nobody.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/json_writer.hpp"
#include "support/event_wait.hpp"
#include "support/files.hpp"
#include "support/observed_app.hpp"
#include "support/temp_dir.hpp"

namespace halvix {
namespace {

using test::answer_error;
using test::answer_result;
using test::AnswerError;
using test::fill_template;
using test::member;
using test::ObservedApp;
using test::TempDir;
using test::unique_sim_pid;

constexpr std::uint32_t kLargest = 9002;

// "Notes" (hidden until unhidden) has a small window, a medium one and its largest (9002) that its
// accessibility tree knows; "Mail" has an even larger window. {DESKTOP_EXTRA}: more description members.
const char* const kNotesDesktop = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "main": true}],
  "processes": [
    {"pid": {PID}, "start": "1717000000000011", "executable": "/Applications/Notes.app/Contents/MacOS/Notes",
     "app": {"name": "Notes", "hidden": {HIDDEN}, "unhideResult": true}},
    {"pid": {OTHER}, "start": "1717000000000012", "executable": "/Applications/Mail.app/Contents/MacOS/Mail",
     "app": {"name": "Mail", "active": true}}
  ],
  "ax": {
    "{PID}": {
      "application": {"AXRole": "AXApplication", "windows": ["main"]},
      "nodes": {"main": {"AXRole": "AXWindow", "AXTitle": "Notes", "AXMinimized": false,
                         "settable": ["AXPosition", "AXSize"]}}
    }
  },
  "windows": [
    {"id": 9001, "pid": {PID}, "bounds": [40, 40, 150, 100]},
    {"id": 9004, "pid": {OTHER}, "bounds": [0, 30, 1000, 800]},
    {"id": 9002, "pid": {PID}, "bounds": [300, 200, 600, 400], "ax": "main"},
    {"id": 9003, "pid": {PID}, "bounds": [200, 150, 300, 200]}
  ]
  {DESKTOP_EXTRA}
})";

std::string notes_desktop(std::int32_t pid, bool hidden = false, const std::string& extra = "") {
  return fill_template(kNotesDesktop, {{"PID", std::to_string(pid)},
                                       {"OTHER", std::to_string(unique_sim_pid(1))},
                                       {"HIDDEN", hidden ? "true" : "false"},
                                       {"DESKTOP_EXTRA", extra}});
}

std::vector<std::string> notifier_arguments(const std::string& message, const std::string& title,
                                            const std::string& subtitle) {
  return {"-e",
          "on run argv",
          "-e",
          "display notification (item 1 of argv) with title (item 2 of argv) subtitle (item 3 of argv) sound name "
          "\"Glass\"",
          "-e",
          "end run",
          "--",
          message,
          title,
          subtitle};
}

Json json_strings(const std::vector<std::string>& texts) {
  Json array = Json::array();
  for (const auto& text : texts) array.as_array().push_back(text);
  return array;
}

TEST(Attention, BringsTheLargestWindowForwardPlacesItGlidesAndNotifies) {
  const std::int32_t pid = unique_sim_pid(0);
  ObservedApp session(notes_desktop(pid), pid);
  const Json snapshot = member(session.observe_window(kLargest), {"snapshot_id"});

  const Json answer = session.request(
      "attention", Json::object({{"message", "Please sign in\r\nto continue\t\x01 now"},
                                 {"title", std::string(100, 't')},
                                 {"placement", "left-half"}}));
  const Json result = answer_result(answer);
  ASSERT_TRUE(result.is_object()) << to_compact_json(answer);

  // The window list agrees with the answer's new bounds, and they are the left half of the work area.
  const Json listed = session.target(kLargest);
  ASSERT_FALSE(listed.is_null());
  const Json& bounds = member(listed, {"bounds"});
  EXPECT_EQ(member(result, {"window"}), Json::object({{"windowId", kLargest}, {"bounds", bounds}}));
  EXPECT_EQ(bounds.as_array()[0], Json(0.0));
  EXPECT_NE(bounds, Json::array({300.0, 200.0, 600.0, 400.0}));

  Json expected = result;
  for (const auto& [name, value] : std::vector<std::pair<std::string, Json>>{
           {"notified", true}, {"placed", true}, {"raised", true}, {"unhidden", false}, {"frontmost", false},
           {"focusChanged", false}, {"reason", nullptr}, {"deliveryAccepted", true}, {"dispatch", "attempted"},
           {"execution", Json::object({{"phase", "terminal"}})}}) {
    expected[name] = value;
  }
  EXPECT_EQ(result, expected);

  const auto notifications = session.log("notification");
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(member(notifications[0], {"arguments"}),
            json_strings(notifier_arguments("Please sign in to continue now", std::string(60, 't'), "Notes")));

  // The window was raised, and the cursor's last glide frame puts its tip on the window's centre.
  bool raised = false;
  for (const Json& action : session.log("axAction")) {
    raised = raised || (member(action, {"node"}) == Json("main") && member(action, {"action"}) == Json("AXRaise"));
  }
  EXPECT_TRUE(raised);
  // Frames are drawn on the host's main thread, so the last one may come a little after the answer.
  const auto& b = bounds.as_array();
  const double tip_x = b[0].as_double() + b[2].as_double() / 2, tip_y = b[1].as_double() + b[3].as_double() / 2;
  const auto at_centre = test::wait_for_event(session, "overlay", [&](const Json& e) {
    return member(e, {"op"}) == Json("frame") && std::abs(member(e, {"x"}).as_double() - (tip_x - 14)) < 1e-9 &&
           std::abs(member(e, {"y"}).as_double() - (tip_y - 14)) < 1e-9;
  });
  EXPECT_TRUE(at_centre.has_value());

  // Placing the window made the earlier snapshot stale.
  EXPECT_EQ(answer_error(session.request("validate_snapshot", Json::object({{"snapshot_id", snapshot}}))).code,
            "STALE_SNAPSHOT");
}

TEST(Attention, AHiddenApplicationIsUnhiddenFirst) {
  const std::int32_t pid = unique_sim_pid(0);
  ObservedApp session(notes_desktop(pid, /*hidden=*/true), pid);
  const Json result = answer_result(session.request("attention", Json::object({{"message", "Back"}})));
  EXPECT_EQ(member(result, {"unhidden"}), Json(true));
  EXPECT_EQ(member(result, {"window"}),
            Json::object({{"windowId", kLargest}, {"bounds", Json::array({300.0, 200.0, 600.0, 400.0})}}));
  EXPECT_EQ(member(result, {"placed"}), Json(false));
  EXPECT_EQ(member(result, {"deliveryAccepted"}), Json(true));
}

TEST(Attention, WithoutAQualifyingWindowItStillNotifies) {
  const std::int32_t pid = unique_sim_pid(0);
  struct Case {
    const char* name;
    Json window_id;
  };
  const std::vector<Case> cases = {{"another process's window", 9004},
                                   {"a small window", 9001},
                                   {"an unknown window", 12345},
                                   {"a window number of 2^63", test::integer_written_as("9223372036854775808")},
                                   {"a window number of 2^64", test::integer_written_as("18446744073709551616")}};
  ObservedApp session(notes_desktop(pid), pid);
  for (const auto& c : cases) {
    const Json result = answer_result(session.request(
        "attention", Json::object({{"message", "Decide"}, {"title", " \n "}, {"windowId", c.window_id}})));
    EXPECT_EQ(member(result, {"reason"}), Json("NO_ON_SCREEN_WINDOW")) << c.name;
    EXPECT_EQ(member(result, {"window"}), Json(nullptr)) << c.name;
    EXPECT_EQ(member(result, {"raised"}), Json(false)) << c.name;
    EXPECT_EQ(member(result, {"notified"}), Json(true)) << c.name;
    EXPECT_EQ(member(result, {"unhidden"}), Json(false)) << c.name;
  }
  const auto notifications = session.log("notification");
  ASSERT_EQ(notifications.size(), cases.size());
  EXPECT_EQ(member(notifications[0], {"arguments"}),
            json_strings(notifier_arguments("Decide", "Halvix needs your attention", "Notes")));
  EXPECT_TRUE(session.log("overlay").empty());
  // A window id that is not a non-negative integer chooses among all windows again.
  EXPECT_EQ(member(answer_result(session.request("attention", Json::object({{"message", "x"}, {"windowId", -1}}))),
                   {"window", "windowId"}),
            Json(kLargest));
}

TEST(Attention, RefusalsNotifyNobody) {
  const std::int32_t pid = unique_sim_pid(0);
  const AnswerError no_message{"INVALID_ARGUMENT", "message is required"};
  const AnswerError bad_placement{"INVALID_ARGUMENT", "placement must be left-half, right-half, center or full"};
  const std::vector<std::pair<Json, AnswerError>> cases = {
      {Json::object(), no_message},
      {Json::object({{"message", 42}}), no_message},
      {Json::object({{"message", " \r\n\t\x7f\u0085 \u3000"}}), no_message},
      {Json::object({{"message", "hi"}, {"placement", "top-half"}}), bad_placement},
      {Json::object({{"message", "hi"}, {"placement", "Full"}}), bad_placement},
  };
  ObservedApp session(notes_desktop(pid), pid);
  for (const auto& [params, error] : cases) {
    EXPECT_EQ(answer_error(session.request("attention", params)), error) << to_compact_json(params);
  }
  EXPECT_TRUE(session.log("notification").empty());
  EXPECT_TRUE(session.log("unhide").empty());

  test::InteractiveHost unowned;
  EXPECT_EQ(answer_error(unowned.request("attention", Json::object({{"message", "hi"}}))),
            (AnswerError{"OWNER_REQUIRED", "Claim an exclusively owned process before asking the user for help"}));
}

TEST(Attention, MessageAndTitleAreOneLineAndBounded) {
  const std::int32_t pid = unique_sim_pid(0);
  ObservedApp session(notes_desktop(pid), pid);
  const std::string long_message = std::string(150, 'a') + "\u00e9\u4e2d" + std::string(148, 'b');
  const std::vector<std::pair<Json, std::pair<std::string, std::string>>> cases = {
      {Json::object({{"message", long_message}}),
       {std::string(150, 'a') + "\u00e9\u4e2d" + std::string(48, 'b'), "Halvix needs your attention"}},
      {Json::object({{"message", "  a \u2003\u00a0 b  "}, {"title", 7}}), {"a b", "Halvix needs your attention"}},
      {Json::object({{"message", "m"}, {"title", "\tLogin\n needed "}}), {"m", "Login needed"}},
  };
  for (const auto& [params, texts] : cases) {
    session.request("attention", params);
    const auto notifications = session.log("notification");
    ASSERT_FALSE(notifications.empty());
    EXPECT_EQ(member(notifications.back(), {"arguments"}),
              json_strings(notifier_arguments(texts.first, texts.second, "Notes")))
        << to_compact_json(params);
  }
}

// A notifier program (a shell script) that records its arguments and pid, then behaves as told.
struct StubNotifier {
  TempDir dir;
  std::string path = dir.path("notifier");

  explicit StubNotifier(const std::string& behaviour) {
    std::ofstream script(path);
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir.path("arguments") << "'\necho $$ > '" << dir.path("pid")
           << "'\n" << behaviour << "\n";
    script.close();
    chmod(path.c_str(), 0700);
  }
  std::string read(const std::string& name) const { return test::read_file(dir.path(name)); }
};

TEST(Attention, NotifierProgramMustEndWellWithinItsTimeLimit) {
  const std::int32_t pid = unique_sim_pid(0);
  struct Case {
    const char* behaviour;
    bool notified;
  };
  const std::vector<Case> cases = {{"exit 0", true}, {"exit 3", false}, {"exec sleep 600", false}, {"kill -9 $$", false}};
  for (const auto& c : cases) {
    StubNotifier stub(c.behaviour);
    ObservedApp session(notes_desktop(pid, false, R"(, "notifier": {"program": ")" + stub.path + R"("})"), pid);
    const Json result = answer_result(session.request(
        "attention", Json::object({{"message", "Look"}, {"title", "Here"}, {"windowId", 9001}})));
    EXPECT_EQ(member(result, {"notified"}), Json(c.notified)) << c.behaviour;
    EXPECT_EQ(member(result, {"deliveryAccepted"}), Json(c.notified)) << c.behaviour;
    EXPECT_EQ(stub.read("arguments"), "-e\non run argv\n-e\ndisplay notification (item 1 of argv) with title (item 2 "
                                      "of argv) subtitle (item 3 of argv) sound name \"Glass\"\n-e\nend run\n--\n"
                                      "Look\nHere\nNotes\n")
        << c.behaviour;
    // Whatever it did, the program is gone and reaped: not even a zombie is left.
    const pid_t notifier = std::stoi(stub.read("pid"));
    EXPECT_EQ(kill(notifier, 0), -1) << c.behaviour;
    EXPECT_EQ(errno, ESRCH) << c.behaviour;
    EXPECT_TRUE(session.log("notification").empty());
  }
}

}  // namespace
}  // namespace halvix
