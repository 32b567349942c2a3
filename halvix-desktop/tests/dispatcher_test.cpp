// The dispatcher in process, on a simulated desktop with a hand-moved clock: the order of its checks, what
// it caches, the budgets, `operation`, snapshot expiry, and the permission methods' rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "macos/permissions/permission_methods.hpp"
#include "platform/platform.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/dispatch_request.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/replay_cache.hpp"
#include "protocol/request.hpp"
#include "support/interactive_host.hpp"

namespace halvix {
namespace {

using namespace std::chrono_literals;
using test::member;

class Dispatcher : public ::testing::Test {
 protected:
  void use_desktop(const char* description) {
    desktop_ = plat::sim::Desktop::from_json(description, {clock_, ""});
    plat::install(desktop_);
    state_ = make_service_state();
  }
  void SetUp() override { use_desktop(R"({"permissions":{"accessibility":true,"screenCapture":true}})"); }

  // One request line through the reader and the dispatcher; the answer parsed.
  Json send(const std::string& line) {
    auto request = deserialize_request(line + "\n");
    EXPECT_TRUE(request) << line;
    last_text_ = dispatch_request(state_, *request).text;
    auto answer = parse_json(last_text_);
    EXPECT_TRUE(answer) << last_text_;
    return *answer;
  }
  static Json error_of(const Json& answer) {
    const Json* error = answer.find("error");
    return error ? *error : Json();
  }
  static std::string code_of(const Json& answer) {
    const Json error = error_of(answer);
    const Json* code = error.find("code");
    return code && code->is_string() ? code->as_string() : "";
  }

  std::shared_ptr<plat::sim::ManualClock> clock_ = std::make_shared<plat::sim::ManualClock>();
  std::shared_ptr<plat::sim::Desktop> desktop_;
  ServiceState state_;
  std::string last_text_;
};

TEST_F(Dispatcher, ChecksAndTheirAnswers) {
  struct Case {
    const char* line;
    const char* code;  // "" for success
    const char* message;
    bool cached;
  };
  const Case cases[] = {
      {R"({"id":"1","method":"launch","params":{"path":"x"}})", "METHOD_NOT_FOUND",
       "Use capabilities, targets, observe, act or operation", true},
      {R"({"id":"2","method":"launch","params":{"other":1}})", "INVALID_ARGUMENT",
       "Parameters must be an object containing only documented fields", true},
      {R"({"id":"3","method":"image_pids","params":{"executable":"/x"}})", "METHOD_NOT_FOUND", nullptr, true},
      {R"({"id":"4","method":"ACT"})", "METHOD_NOT_FOUND", nullptr, true},
      {R"({"id":"5","method":"act "})", "METHOD_NOT_FOUND", nullptr, true},
      {R"({"id":"6","method":"no_such","params":{"a":1}})", "INVALID_ARGUMENT", nullptr, true},
      {R"({"id":"7","method":"targets","params":[]})", "INVALID_ARGUMENT", nullptr, true},
      {R"({"id":"8","method":"targets","params":null})", "INVALID_ARGUMENT", nullptr, true},
      {R"({"id":"9","method":"capabilities","params":{"x":1}})", "INVALID_ARGUMENT", nullptr, false},
      {R"({"id":"10","method":"capabilities","params":{}})", "", nullptr, false},
      {R"({"id":"11","method":"permission_status"})", "", nullptr, false},
      {R"({"id":"12","method":"operation","params":{}})", "OPERATION_NOT_FOUND",
       "No receipt in this service instance; recover the original Halvix call, never replay", false},
      {R"({"id":"13","method":"operation","params":{"operation_id":7}})", "OPERATION_NOT_FOUND", nullptr, false},
      {R"({"id":"14","method":"operation","params":{"operation_id":"11"}})", "OPERATION_NOT_FOUND", nullptr,
       false},
      {R"({"id":"15","method":"request_permissions","params":{}})", "INVALID_ARGUMENT",
       "permissions must be a non-empty array", true},
      {R"({"id":"16","method":"request_permissions","params":{"permissions":[]}})", "INVALID_ARGUMENT",
       "permissions must be a non-empty array", true},
      {R"({"id":"17","method":"request_permissions","params":{"permissions":"screenCapture"}})",
       "INVALID_ARGUMENT", "permissions must be a non-empty array", true},
      {R"({"id":"18","method":"request_permissions","params":{"permissions":["camera"]}})", "INVALID_ARGUMENT",
       "Unsupported permission request: camera", true},
  };
  for (const auto& c : cases) {
    const auto before = state_.replay_cache.size();
    const Json answer = send(c.line);
    EXPECT_EQ(code_of(answer), c.code) << c.line;
    if (c.message) {
      EXPECT_EQ(error_of(answer), Json::object({{"code", c.code}, {"message", c.message}})) << c.line;
    }
    EXPECT_EQ(state_.replay_cache.size() - before, c.cached ? 1u : 0u) << c.line;
    EXPECT_EQ(member(answer, {"service_instance"}).as_string(), state_.service_instance);
    const char* phase = *c.code ? "not_started" : "terminal";
    EXPECT_EQ(member(answer, {"execution"}), Json::object({{"phase", phase}})) << c.line;
    if (*c.code) {
      EXPECT_EQ(error_of(answer).as_object().size(), 2u) << c.line;
    }
  }
}

TEST_F(Dispatcher, FingerprintIgnoresMemberOrderButNotNumberForm) {
  const Json first = send(R"({"id":"a","method":"request_permissions","params":{"permissions":["x"],"z":1}})");
  const std::string stored = last_text_;
  send(R"({"params":{"z":1,"permissions":["x"]},"method":"request_permissions","id":"a"})");
  EXPECT_EQ(last_text_, stored);
  send(R"(["a","request_permissions",{"permissions":["x"],"z":1.0}])");
  EXPECT_NE(last_text_.find("OPERATION_ID_CONFLICT"), std::string::npos);
  EXPECT_EQ(request_fingerprint("m", Json::object({{"b", 1}, {"a", 2}})),
            request_fingerprint("m", *parse_json(R"({"a":2,"b":1})")));
  EXPECT_NE(request_fingerprint("m", Json(1)), request_fingerprint("m", Json(1.0)));
}

TEST_F(Dispatcher, OperationReturnsTheStoredAnswerAndIsNeverCached) {
  const Json failed = send(R"({"id":"bad","method":"request_permissions","params":{"permissions":[1]}})");
  const auto entries = state_.replay_cache.size();
  const auto bytes = state_.cached_bytes;
  const Json fetched = send(R"({"id":"op","method":"operation","params":{"operation_id":"bad"}})");
  EXPECT_EQ(member(fetched, {"result"}), failed);
  EXPECT_EQ(member(fetched, {"execution"}), Json::object({{"phase", "not_started"}}));
  EXPECT_EQ(fetched.find("error"), nullptr);
  EXPECT_EQ(state_.replay_cache.size(), entries);
  EXPECT_EQ(state_.cached_bytes, bytes);
  EXPECT_EQ(bytes, to_compact_json(failed).size());
}

TEST_F(Dispatcher, BudgetsOfTheReplayCache) {
  struct Case {
    std::uint64_t bytes;
    std::size_t entries;
    bool full;
  };
  const Case cases[] = {
      {kReplayCacheByteBudget - 1, 0, false},
      {kReplayCacheByteBudget, 0, true},
      {0, kReplayCacheEntryBudget - 1, false},
      {0, kReplayCacheEntryBudget, true},
  };
  for (const auto& c : cases) {
    state_ = make_service_state();
    state_.cached_bytes = c.bytes;
    for (std::size_t i = 0; i < c.entries; ++i) state_.replay_cache.emplace("e" + std::to_string(i), ReplayEntry{});
    const Json work = send(R"({"id":"w","method":"no_such"})");
    EXPECT_EQ(code_of(work), c.full ? "SESSION_FULL" : "METHOD_NOT_FOUND") << c.bytes << "/" << c.entries;
    EXPECT_EQ(state_.replay_cache.contains("w"), !c.full);
    if (!c.full) continue;
    EXPECT_EQ(code_of(send(R"({"id":"q","method":"capabilities"})")), "");
    // terminate is admitted, and its failure is not kept while the cache is full.
    EXPECT_NE(code_of(send(R"({"id":"t","method":"terminate","params":{"pid":2,"process_start":"1"}})")),
              "SESSION_FULL");
    EXPECT_FALSE(state_.replay_cache.contains("t"));
  }
}

TEST_F(Dispatcher, SnapshotsExpireAtThirtySecondsForEveryAdmittedRequest) {
  const Target target{4194401, "1.000001", 5, {0, 0, 10, 10}};
  const auto now = plat::current().clock().monotonic_now();
  for (auto [id, age] : {std::pair{"young", 29s + 999ms}, std::pair{"old", 30s + 0ms}}) {
    state_.snapshots[id] = Snapshot{id, target, std::nullopt, {}, now - age};
  }
  send(R"({"id":"c","method":"capabilities"})");
  EXPECT_TRUE(state_.snapshots.contains("young"));
  EXPECT_FALSE(state_.snapshots.contains("old"));
  clock_->advance(1ms);
  send(R"({"id":"c","method":"capabilities"})");
  EXPECT_TRUE(state_.snapshots.empty());
}

TEST_F(Dispatcher, ServiceInstanceAndSequenceIds) {
  EXPECT_EQ(make_service_instance(1234, 1'700'000'000'123'456'789), "1234-1700000000123456789");
  EXPECT_EQ(make_service_instance(1234, -5), "1234-0");
  EXPECT_EQ(state_.service_instance,
            std::to_string(::getpid()) + "-" + std::to_string(plat::current().clock().wall_now().count()));
  EXPECT_EQ(next_sequence_id(state_), state_.service_instance + "-1");
  EXPECT_EQ(next_sequence_id(state_), state_.service_instance + "-2");
}

TEST_F(Dispatcher, RequestPermissionsPromptsOnlyForWhatIsMissing) {
  use_desktop(R"({"permissions":{"accessibility":{"granted":false,"onPrompt":"grant"},
                                 "screenCapture":{"granted":false,"onPrompt":"ignore"}}})");
  const Json twice = send(R"(["r1","request_permissions",{"permissions":["screenCapture","screenCapture"]}])");
  EXPECT_EQ(member(twice, {"result", "requested"}), Json::array({"screenCapture"}));
  EXPECT_EQ(member(twice, {"result", "requestReturned"}), Json::object({{"screenCapture", false}}));
  EXPECT_EQ(member(twice, {"result", "restartMayBeRequired"}), Json(true));
  EXPECT_EQ(desktop_->prompt_count("screenCapture"), 1);

  // A bad element after a good one: the earlier prompt was shown, and the stored failure is replayed.
  const std::string mixed = R"(["r2","request_permissions",{"permissions":["accessibility",3]}])";
  EXPECT_EQ(error_of(send(mixed)),
            Json::object({{"code", "INVALID_ARGUMENT"}, {"message", "permission names must be strings"}}));
  EXPECT_EQ(desktop_->prompt_count("accessibility"), 1);
  send(mixed);
  EXPECT_EQ(desktop_->prompt_count("accessibility"), 1);

  // Now trusted: no further prompt, and the document reports the new state.
  const Json trusted = send(R"(["r3","request_permissions",{"permissions":["accessibility"]}])");
  EXPECT_EQ(desktop_->prompt_count("accessibility"), 1);
  const Json& result = member(trusted, {"result"});
  EXPECT_EQ(member(result, {"requestReturned"}), Json::object({{"accessibility", true}}));
  EXPECT_EQ(member(result, {"restartMayBeRequired"}), Json(false));
  EXPECT_EQ(member(result, {"promptMayBeAsynchronous"}), Json(true));
  EXPECT_EQ(member(result, {"recheckRequired"}), Json(true));
  EXPECT_EQ(member(result, {"permissions"}), permission_status_document());
  EXPECT_EQ(member(result, {"permissions", "accessibility", "granted"}), Json(true));
}

TEST_F(Dispatcher, CapabilitiesFollowTheLivePermissions) {
  use_desktop(R"({"permissions":{"accessibility":false,"screenCapture":true}})");
  const Json answer = send(R"({"id":"c","method":"capabilities"})");
  const Json& caps = member(answer, {"result"});
  EXPECT_EQ(member(caps, {"accessibility"}), Json(false));
  EXPECT_EQ(member(caps, {"screenCapture"}), Json(true));
  EXPECT_EQ(member(caps, {"protocol"}), Json(2));
  EXPECT_EQ(member(caps, {"snapshotTtlMs"}), Json(30000));
  EXPECT_EQ(to_compact_json(member(caps, {"remoteDesktop"})),
            R"({"directOnly":true,"display":"main","entry":"administrator_browser",)"
            R"("input":["pointer","buttons","scroll","physicalKeys"],"protocol":1,"separateLocalOptIn":true,)"
            R"("supported":true})");
  EXPECT_EQ(member(caps, {"permissions"}), permission_status_document());
}

}  // namespace
}  // namespace halvix
