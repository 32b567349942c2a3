// Activation, unhiding and termination of running applications on a simulated desktop whose clock moves
// only when the code under test sleeps, so every wait is measured exactly.
#include <chrono>

#include <gtest/gtest.h>

#include "macos/application_control.hpp"
#include "macos/application_control_methods.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/service_state.hpp"
#include "support/interactive_host.hpp"

namespace halvix {
namespace {

using namespace std::chrono_literals;
using test::member;

constexpr std::int32_t kApp = 4194601;
constexpr std::int32_t kNoApp = 4194602;
const std::string kStart = "1717000000000001";
const std::string kExecutable = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";

class RunningApplication : public ::testing::Test {
 protected:
  std::shared_ptr<plat::sim::ManualClock> clock = std::make_shared<plat::sim::ManualClock>();
  std::shared_ptr<plat::sim::Desktop> desktop;

  void install(Json app) {
    app["name"] = "Scratchpad";
    const Json description = Json::object(
        {{"processes",
          Json::array({Json::object({{"pid", kApp}, {"start", kStart}, {"executable", kExecutable}, {"app", app}}),
                       Json::object({{"pid", kNoApp}, {"start", kStart}, {"executable", kExecutable}})})}});
    desktop = plat::sim::Desktop::from_json(to_compact_json(description), {clock, ""});
    plat::install(desktop);
  }

  // Virtual time a call took.
  template <class Call>
  std::chrono::nanoseconds waited(Call call) {
    const auto before = clock->monotonic_now();
    call();
    return clock->monotonic_now() - before;
  }

  bool logged(std::string_view kind) const {
    for (const std::string& line : desktop->event_log()) {
      if (line.find("\"kind\":\"" + std::string(kind) + "\"") != std::string::npos) return true;
    }
    return false;
  }

  ProcessIdentity owner() const { return {kApp, kStart, kExecutable}; }
};

TEST_F(RunningApplication, ActivationPollsTwentyTimesFiftyMilliseconds) {
  struct Case {
    const char* name;
    Json app;
    bool frontmost;
    std::chrono::milliseconds waited;
  };
  const Case cases[] = {
      {"already frontmost: one read, no pause", Json::object({{"active", true}}), true, 0ms},
      {"in front after 120 ms", Json::object({{"activation", Json::object({{"delayMs", 120}})}}), true, 150ms},
      {"in front after exactly 1 s", Json::object({{"activation", Json::object({{"delayMs", 1000}})}}), true, 1000ms},
      {"in front only after 1.01 s", Json::object({{"activation", Json::object({{"delayMs", 1010}})}}), false, 1000ms},
      {"never in front", Json::object({{"activation", Json::object({{"takesEffect", false}})}}), false, 1000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.app);
    bool frontmost = false;
    EXPECT_EQ(waited([&] { frontmost = activate_app(kApp); }), c.waited);
    EXPECT_EQ(frontmost, c.frontmost);
    EXPECT_EQ(is_app_active(kApp), c.frontmost);
  }
}

TEST_F(RunningApplication, ProcessesWithoutAnApplicationAreNeverTouched) {
  install(Json::object());
  EXPECT_EQ(waited([] { EXPECT_FALSE(activate_app(kNoApp)); }), 0ns);
  EXPECT_FALSE(is_app_active(kNoApp));
  EXPECT_FALSE(unhide_app(kNoApp));
  EXPECT_FALSE(logged("activate"));
  EXPECT_FALSE(logged("unhide"));
}

TEST_F(RunningApplication, UnhideOnlyAHiddenApplication) {
  struct Case {
    const char* name;
    Json app;
    bool result;
    bool sent;
  };
  const Case cases[] = {
      {"visible: nothing sent", Json::object(), false, false},
      {"hidden, unhide accepted", Json::object({{"hidden", true}}), true, true},
      {"hidden, unhide refused", Json::object({{"hidden", true}, {"unhideResult", false}}), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.app);
    EXPECT_EQ(unhide_app(kApp), c.result);
    EXPECT_EQ(logged("unhide"), c.sent);
  }
}

TEST_F(RunningApplication, TerminationIsWatchedForExactlyThreeSeconds) {
  struct Case {
    const char* name;
    Json termination;
    bool closed;
    std::chrono::milliseconds waited;
  };
  const Case cases[] = {
      {"quits at once", Json::object({{"quitAfterMs", 0}}), true, 0ms},
      {"quits after 2 s", Json::object({{"quitAfterMs", 2000}}), true, 2000ms},
      {"quits at the deadline", Json::object({{"quitAfterMs", 3000}}), true, 3000ms},
      {"quits just after the deadline", Json::object({{"quitAfterMs", 3001}}), false, 3000ms},
      {"refuses", Json::object({{"accept", false}, {"quitAfterMs", nullptr}}), false, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(Json::object({{"termination", c.termination}}));
    Expected<TerminateOutcome, ToolError> outcome = unexpected(ToolError{});
    EXPECT_EQ(waited([&] { outcome = terminate_owner(owner()); }), c.waited);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(member(outcome->result, {"closed"}), Json(c.closed));
    EXPECT_TRUE(outcome->quit_requested);
  }
}

TEST_F(RunningApplication, TerminateDiscardsEverySnapshotOnceTheQuitWasRequested) {
  install(Json::object({{"termination", Json::object({{"quitAfterMs", 0}})}}));
  ServiceState state;
  state.owner = owner();
  state.snapshots["a-1"] = Snapshot{"a-1", Target{kApp, kStart, 7, {0, 0, 100, 100}}, std::nullopt, {}, {}};
  state.snapshots["a-2"] = Snapshot{"a-2", Target{kNoApp, kStart, 8, {0, 0, 100, 100}}, std::nullopt, {}, {}};
  const Json params = Json::object({{"pid", kApp}, {"process_start", kStart}});
  ASSERT_TRUE(route_terminate(state, params).has_value());
  EXPECT_TRUE(state.snapshots.empty());

  // Once the owner is gone nothing is requested and nothing is discarded.
  state.snapshots["a-3"] = Snapshot{"a-3", Target{kApp, kStart, 7, {0, 0, 100, 100}}, std::nullopt, {}, {}};
  auto again = route_terminate(state, params);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, Json::object({{"closed", true},
                                  {"dispatch", "none"},
                                  {"execution", Json::object({{"phase", "terminal"}})}}));
  EXPECT_EQ(state.snapshots.size(), 1u);
  // The owner record stays as it was.
  EXPECT_EQ(state.owner, owner());
}

}  // namespace
}  // namespace halvix
