// activate and terminate of the owned application through the real halvix-desktop, on a simulated desktop
// whose clock runs faster than real time, so the 1 s activation and 3 s termination waits stay cheap.
#include <chrono>

#include <gtest/gtest.h>

#include "protocol/json_writer.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"

namespace halvix {
namespace {

using namespace std::chrono_literals;
using test::AnswerError;
using test::answer_error;
using test::answer_result;
using test::member;

constexpr int kClockScale = 4;
const std::string kStart = "1717000000000001";
const std::string kEditor = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";

Json terminal() { return Json::object({{"phase", "terminal"}}); }

// One running application owned by a fresh host.
class OwnedApplication {
 public:
  explicit OwnedApplication(Json app)
      : pid_(test::unique_sim_pid(next_index_++)),
        desktop_(to_compact_json(Json::object(
            {{"processes", Json::array({Json::object({{"pid", pid_},
                                                      {"start", kStart},
                                                      {"executable", kEditor},
                                                      {"app", with_name(std::move(app))}})})}}))),
        host_({desktop_.environment(), "HALVIX_SIM_CLOCK_SCALE=" + std::to_string(kClockScale)}) {
    const Json owner = identity();
    claimed_ = answer_result(host_.request("claim", owner)) == Json::object({{"owner", owner}});
  }

  bool claimed() const { return claimed_; }
  Json identity() const {
    return Json::object({{"executable", kEditor}, {"pid", pid_}, {"process_start", kStart}});
  }
  Json request(std::string_view method, Json params = Json::object()) { return host_.request(method, std::move(params)); }
  Json terminate() { return request("terminate", Json::object({{"pid", pid_}, {"process_start", kStart}})); }

 private:
  static Json with_name(Json app) {
    app["name"] = "Scratchpad";
    return app;
  }

  static inline int next_index_ = 0;
  std::int32_t pid_;
  test::SimDesktopFile desktop_;
  test::InteractiveHost host_;
  bool claimed_ = false;
};

// Real time a wait of `simulated` takes at the test's clock scale, less a little for rounding.
std::chrono::milliseconds at_least(std::chrono::milliseconds simulated) { return simulated / kClockScale * 9 / 10; }

struct Timed {
  Json answer;
  std::chrono::milliseconds elapsed;
};

template <class Call>
Timed timed(Call call) {
  const auto started = std::chrono::steady_clock::now();
  Json answer = call();
  return {std::move(answer),
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)};
}

Json activation(bool activated, bool frontmost) {
  return Json::object({{"activated", activated},
                       {"deliveryAccepted", activated && frontmost},
                       {"execution", terminal()},
                       {"frontmost", frontmost}});
}

TEST(ApplicationControl, ActivateWaitsUpToOneSecondForTheApplicationToComeForward) {
  struct Case {
    const char* name;
    Json app;
    Json expected;
    std::chrono::milliseconds minimum;  // simulated time the answer must have waited at least
  };
  const Case cases[] = {
      {"already frontmost", Json::object({{"active", true}}), activation(true, true), 0ms},
      {"comes forward after 400 ms", Json::object({{"activation", Json::object({{"delayMs", 400}})}}),
       activation(true, true), 400ms},
      {"comes forward only after 5 s",
       Json::object({{"activation", Json::object({{"delayMs", 5000}})}}), activation(true, false), 1000ms},
      {"accepts but never comes forward",
       Json::object({{"activation", Json::object({{"takesEffect", false}})}}), activation(true, false), 1000ms},
      {"refuses yet is already active",
       Json::object({{"active", true}, {"activation", Json::object({{"accept", false}})}}), activation(false, true),
       0ms},
      {"refuses and stays behind",
       Json::object({{"activation", Json::object({{"accept", false}, {"takesEffect", false}})}}),
       activation(false, false), 1000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedApplication app(c.app);
    ASSERT_TRUE(app.claimed());
    const Timed result = timed([&] { return app.request("activate"); });
    EXPECT_EQ(member(result.answer, {"execution"}), terminal());
    EXPECT_EQ(answer_result(result.answer), c.expected);
    EXPECT_GE(result.elapsed, at_least(c.minimum));
  }
}

TEST(ApplicationControl, TerminateWatchesUpToThreeSecondsForTheApplicationToQuit) {
  const Json closed = Json::object({{"cleanup", "closed"},
                                    {"closed", true},
                                    {"deliveryAccepted", true},
                                    {"dispatch", "attempted"},
                                    {"execution", terminal()}});
  const Json pending = Json::object({{"cleanup", "close_pending"},
                                     {"closed", false},
                                     {"deliveryAccepted", true},
                                     {"dispatch", "attempted"},
                                     {"execution", terminal()}});
  Json refused = pending;
  refused["deliveryAccepted"] = false;
  auto quitting = [](Json after, const char* outcome) {
    return Json::object({{"termination", Json::object({{"quitAfterMs", std::move(after)}, {"outcome", outcome}})}});
  };
  struct Case {
    const char* name;
    Json app;
    Json expected;
    std::chrono::milliseconds minimum;
  };
  const Case cases[] = {
      {"quits within 100 ms", quitting(100, "exit"), closed, 100ms},
      {"quits after 1.5 s", quitting(1500, "exit"), closed, 1500ms},
      {"stays a zombie", quitting(100, "zombie"), closed, 100ms},
      {"its pid goes to another process", quitting(100, "reusePid"), closed, 100ms},
      {"accepts but never quits", quitting(nullptr, "exit"), pending, 3000ms},
      {"quits only after 8 s", quitting(8000, "exit"), pending, 3000ms},
      {"refuses to quit",
       Json::object({{"termination", Json::object({{"accept", false}, {"quitAfterMs", nullptr}})}}), refused, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedApplication app(c.app);
    ASSERT_TRUE(app.claimed());
    const Timed result = timed([&] { return app.terminate(); });
    EXPECT_EQ(answer_result(result.answer), c.expected);
    EXPECT_GE(result.elapsed, at_least(c.minimum));
  }
}

TEST(ApplicationControl, AnOwnerThatHasGoneIsReportedClosedAndNeverActivated) {
  OwnedApplication app(Json::object({{"termination", Json::object({{"quitAfterMs", 0}})}}));
  ASSERT_TRUE(app.claimed());
  ASSERT_EQ(member(answer_result(app.terminate()), {"dispatch"}).as_string(), "attempted");
  const Json already_closed = Json::object({{"closed", true}, {"dispatch", "none"}, {"execution", terminal()}});
  EXPECT_EQ(answer_result(app.terminate()), already_closed);
  EXPECT_EQ(answer_result(app.terminate()), already_closed);
  EXPECT_EQ(answer_error(app.request("activate")), (AnswerError{"PROCESS_GONE", "Owned application has exited"}));
  // The stale owner stays recorded: a new identity cannot be claimed by this service.
  EXPECT_EQ(answer_error(app.request("claim", app.identity())).code, "PROCESS_GONE");
}

TEST(ApplicationControl, RequestsOutsideTheOwnedProcessAreRefused) {
  OwnedApplication app(Json::object());
  ASSERT_TRUE(app.claimed());
  const Json pid = app.identity()["pid"];
  const AnswerError foreign{"OWNER_CONFLICT", "Cleanup is restricted to the original owned process"};
  const Json cases[] = {
      Json::object(),
      Json::object({{"pid", pid}}),
      Json::object({{"process_start", kStart}}),
      Json::object({{"pid", pid.as_unsigned() + 1}, {"process_start", kStart}}),
      Json::object({{"pid", static_cast<double>(pid.as_unsigned())}, {"process_start", kStart}}),
      Json::object({{"pid", pid}, {"process_start", "1717000000000002"}}),
      Json::object({{"pid", pid}, {"process_start", 1717000000000001LL}}),
  };
  for (const Json& params : cases) {
    EXPECT_EQ(answer_error(app.request("terminate", params)), foreign) << testing::PrintToString(params);
  }
  // Nothing was asked to quit.
  EXPECT_EQ(answer_result(app.request("activate")), activation(true, true));
}

TEST(ApplicationControl, MethodsNeedAnOwner) {
  test::InteractiveHost host;
  EXPECT_EQ(answer_error(host.request("activate")),
            (AnswerError{"OWNER_REQUIRED", "Claim the recorded owned identity before activation"}));
  EXPECT_EQ(answer_error(host.request("terminate", Json::object({{"pid", 2}, {"process_start", "1"}}))),
            (AnswerError{"OWNER_REQUIRED", "Claim the recorded owned identity before cleanup"}));
  EXPECT_EQ(answer_error(host.request("targets")),
            (AnswerError{"OWNER_REQUIRED", "Claim an exclusively owned process before enumerating its windows"}));
}

}  // namespace
}  // namespace halvix
