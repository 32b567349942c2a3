// focus_guard through the real host: the answers, which applications are pushed back and which are followed,
// and a later guard superseding an earlier one. Time runs twenty times faster than real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// "Notes" (long running, in front unless said otherwise) and "Mail" (also long running). {SCHEDULE}
// lists timed changes; a pasteboard write at 50 s marks the end of every scenario.
const char* const kGuardDesktop = R"({
  "processes": [
    {"pid": {NOTES}, "start": "1717000000000011", "executable": "/Applications/Notes.app/Contents/MacOS/Notes",
     "startReadable": {NOTES_READABLE}, "app": {"name": "Notes", "active": {NOTES_ACTIVE}}},
    {"pid": {MAIL}, "start": "1717000000000012", "executable": "/Applications/Mail.app/Contents/MacOS/Mail", "app": {"name": "Mail"}}
  ],
  "schedule": [{SCHEDULE} {"atMs": 50000, "do": [{"writePasteboard": "end"}]}]
})";

struct Pids {
  std::int32_t notes = unique_sim_pid(0);
  std::int32_t mail = unique_sim_pid(1);
  std::int32_t thief = unique_sim_pid(2);
};

std::string launch_thief_at(int at_ms, const Pids& pids) {
  return R"({"atMs": )" + std::to_string(at_ms) + R"(, "do": [{"launch": {"process": {"pid": )" +
         std::to_string(pids.thief) +
         R"(, "executable": "/Applications/Thief.app/Contents/MacOS/Thief", "app": {"name": "Thief"}},
            "takesFront": true}}]},)";
}

std::string guard_desktop(const Pids& pids, const std::string& schedule, bool notes_active = true,
                          bool notes_readable = true) {
  return fill_template(kGuardDesktop, {{"NOTES", std::to_string(pids.notes)},
                                       {"MAIL", std::to_string(pids.mail)},
                                       {"NOTES_ACTIVE", notes_active ? "true" : "false"},
                                       {"NOTES_READABLE", notes_readable ? "true" : "false"},
                                       {"SCHEDULE", schedule}});
}

// Claims Mail (the guard needs no owner; the session only gives us the host and its event log). The schedule
// counts from the host's start, and the scenarios need the guard asked for before their first change at 20 s:
// ten times faster, that leaves two seconds of real time to start the host and ask (eight in a sanitizer build).
ObservedApp start_session(const Pids& pids, const std::string& description) {
  return ObservedApp(description, pids.mail, {"HALVIX_SIM_CLOCK_SCALE=" + std::to_string(10.0 / HALVIX_TEST_SLOWDOWN)});
}

// Waits for the end marker, then lists the pids the host activated (with the ignore-other-apps option).
std::vector<std::int32_t> activations_until_end(ObservedApp& session) {
  const auto end = wait_for_event(session, "pasteboard", [](const Json& e) { return member(e, {"writer"}) == Json("other"); });
  EXPECT_TRUE(end.has_value()) << "the scenario did not reach its end marker";
  std::vector<std::int32_t> pids;
  for (const Json& activation : session.log("activate")) {
    EXPECT_EQ(member(activation, {"options"}), Json(2));
    pids.push_back(static_cast<std::int32_t>(member(activation, {"pid"}).as_double()));
  }
  return pids;
}

TEST(FocusGuard, DurationIsClampedAndMalformedValuesMeanTwentySeconds) {
  const Pids pids;
  ObservedApp session = start_session(pids, guard_desktop(pids, ""));
  const std::vector<std::pair<Json, std::int64_t>> cases = {
      {Json(0), 1000},       {Json(500), 1000},     {Json(1000), 1000},  {Json(1001), 1001},
      {Json(60000), 60000},  {Json(60001), 60000},  {Json(120000), 60000}, {Json(-5), 20000},
      {Json(2.5), 20000},    {Json("3000"), 20000}, {Json(nullptr), 20000}, {Json(3000.0), 20000},
      // Integers whatever their size: 2^63, 2^64 and beyond clamp to the maximum, "-0" is 0.
      {test::integer_written_as("9223372036854775808"), 60000},
      {test::integer_written_as("18446744073709551616"), 60000},
      {test::integer_written_as("123456789012345678901234567890"), 60000},
      {test::integer_written_as("-0"), 1000},
      {test::integer_written_as("-9223372036854775809"), 20000},
  };
  for (const auto& [duration, expected] : cases) {
    const Json answer = session.request("focus_guard", Json::object({{"durationMs", duration}}));
    EXPECT_EQ(answer_result(answer), Json::object({{"guarding", true}, {"durationMs", expected}}))
        << "durationMs " << to_compact_json(duration);
  }
  EXPECT_EQ(answer_result(session.request("focus_guard")),
            Json::object({{"guarding", true}, {"durationMs", 20000}}));
}

TEST(FocusGuard, RefusesWithoutAVerifiableForeignApplicationInFront) {
  const Pids pids;
  struct Case {
    const char* name;
    std::string description;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"nothing in front", guard_desktop(pids, "", false), "NO_FRONT_APP"},
      {"the host itself in front", guard_desktop(pids, R"({"atMs": 0, "do": [{"frontmost": "self"}]},)"),
       "NO_FRONT_APP"},
      {"start time unreadable", guard_desktop(pids, "", true, false), "FRONT_APP_UNVERIFIED"},
  };
  for (const auto& c : cases) {
    ObservedApp session = start_session(pids, c.description);
    EXPECT_EQ(answer_result(session.request("focus_guard", Json::object({{"durationMs", 5000}}))),
              Json::object({{"guarding", false}, {"reason", c.reason}}))
        << c.name;
  }
}

// The guard starts with Notes in front; a new application takes the front at 40 s.
TEST(FocusGuard, PushesNewApplicationsBackAndFollowsTheUsersOwnChoice) {
  const Pids pids;
  struct Case {
    const char* name;
    std::string before_launch;  // what happens at 30 s
    std::vector<std::int32_t> activated;
  };
  const std::vector<Case> cases = {
      {"nothing else happens", "", {pids.notes}},
      {"the user switched to Mail, which has run for minutes",
       R"({"atMs": 30000, "do": [{"frontmost": )" + std::to_string(pids.mail) + "}]},",
       {pids.mail}},
      {"Notes quit", R"({"atMs": 30000, "do": [{"quit": )" + std::to_string(pids.notes) + "}]},", {}},
  };
  for (const auto& c : cases) {
    ObservedApp session = start_session(pids, guard_desktop(pids, c.before_launch + launch_thief_at(40000, pids)));
    ASSERT_EQ(answer_result(session.request("focus_guard", Json::object({{"durationMs", 60000}}))),
              Json::object({{"guarding", true}, {"durationMs", 60000}}))
        << c.name;
    ASSERT_TRUE(session.log("launch").empty()) << c.name << ": the host started too late for this scenario";
    EXPECT_EQ(activations_until_end(session), c.activated) << c.name;
    if (!c.activated.empty()) {
      const auto launch = session.log("launch");
      const auto activation = session.log("activate");
      ASSERT_EQ(launch.size(), 1u);
      EXPECT_GE(member(activation.front(), {"t"}).as_double(), member(launch.front(), {"t"}).as_double()) << c.name;
    }
  }
}

TEST(FocusGuard, ALaterGuardSupersedesAndARefusedOneDoesNot) {
  const Pids pids;
  struct Case {
    const char* name;
    std::string before_second;  // what happens at 20 s, before the second request
    Json second_answer;
    std::vector<std::int32_t> activated;
  };
  const std::vector<Case> cases = {
      // The second guard lasts one second, long before the launch; the first must be gone by then.
      {"second guard accepted", "", Json::object({{"guarding", true}, {"durationMs", 1000}}), {}},
      // With the host in front the second request is refused and the first guard still acts.
      {"second guard refused", R"({"atMs": 20000, "do": [{"frontmost": "self"}]},)",
       Json::object({{"guarding", false}, {"reason", "NO_FRONT_APP"}}), {pids.notes}},
  };
  for (const auto& c : cases) {
    ObservedApp session = start_session(pids, guard_desktop(pids, c.before_second + launch_thief_at(40000, pids)));
    ASSERT_EQ(member(answer_result(session.request("focus_guard", Json::object({{"durationMs", 60000}}))),
                     {"guarding"}),
              Json(true));
    if (!c.before_second.empty()) {
      ASSERT_TRUE(wait_for_event(session, "frontmost", [](const Json&) { return true; })) << c.name;
    }
    EXPECT_EQ(answer_result(session.request("focus_guard", Json::object({{"durationMs", 1000}}))),
              c.second_answer)
        << c.name;
    ASSERT_TRUE(session.log("launch").empty()) << c.name << ": the host started too late for this scenario";
    EXPECT_EQ(activations_until_end(session), c.activated) << c.name;
  }
}

}  // namespace
}  // namespace halvix
