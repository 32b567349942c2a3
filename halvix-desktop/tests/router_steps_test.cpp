// The checks routes share, each with the error it answers, and the method table's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "protocol/json_reader.hpp"
#include "protocol/method_table.hpp"
#include "protocol/router_steps.hpp"
#include "protocol/run_tool_method.hpp"

namespace halvix {
namespace {

Json params(const char* text) { return *parse_json(text); }

ServiceState owned_state() {
  ServiceState state;
  state.service_instance = "1-1";
  state.owner = ProcessIdentity{4194401, "1717000000.000001", "/Applications/S.app/S"};
  return state;
}

TEST(RouterSteps, TargetParamIsReadThenChecked) {
  struct Case {
    const char* params;
    const char* message;  // nullptr: a usable target
  };
  const char* geometry = "Invalid process/window identity or geometry";
  const Case cases[] = {
      {R"({"target":{"pid":9,"process_start":"1.000001","window_id":3,"bounds":[0,0,5,5]}})", nullptr},
      {R"({"target":[9,"1.000001",3,[-5,-5,0.5,0.5]]})", nullptr},
      {R"({"target":"w"})", "invalid type: string \"w\", expected struct Target"},
      {R"({})", "invalid type: unit value, expected struct Target"},
      {R"({"target":[9,"s",0,[0,0,5,5]]})", geometry},
      {R"({"target":[1,"s",3,[0,0,5,5]]})", geometry},
      {R"({"target":[9,"",3,[0,0,5,5]]})", geometry},
      {R"({"target":[9,"s",3,[0,0,0,5]]})", geometry},
      {R"({"target":[9,"s",3,[0,0,5,-1]]})", geometry},
  };
  for (const auto& c : cases) {
    auto target = read_target_param(params(c.params));
    if (!c.message) {
      EXPECT_TRUE(target) << c.params;
      continue;
    }
    ASSERT_FALSE(target) << c.params;
    EXPECT_EQ(target.error(), (ToolError{code::INVALID_TARGET, c.message})) << c.params;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(is_valid_window_identity({9, "s", 3, {inf, 0, 5, 5}}));
  EXPECT_FALSE(is_valid_window_identity({9, "s", 3, {0, nan, 5, 5}}));
  EXPECT_FALSE(is_valid_window_identity({9, "s", 3, {0, 0, 5, inf}}));
}

TEST(RouterSteps, OwnerSnapshotInputAndCaptureChecks) {
  ServiceState unowned;
  EXPECT_EQ(require_owner(unowned, "Claim first"), (ToolError{code::OWNER_REQUIRED, "Claim first"}));
  EXPECT_FALSE(require_fresh_capture_helper(unowned, "m"));
  unowned.capture_lock_fd.reset(::dup(0));
  EXPECT_EQ(require_fresh_capture_helper(unowned, "m"), (ToolError{code::CAPTURE_HELPER_REQUIRED, "m"}));

  ServiceState state = owned_state();
  EXPECT_FALSE(require_owner(state, "x"));
  EXPECT_EQ(require_fresh_capture_helper(state, "m"), (ToolError{code::CAPTURE_HELPER_REQUIRED, "m"}));
  EXPECT_FALSE(require_input_confirmed(state, "m"));
  state.input_unconfirmed = true;
  EXPECT_EQ(require_input_confirmed(state, "m"), (ToolError{code::EXECUTION_UNCONFIRMED, "m"}));

  const Target own{4194401, "1717000000.000001", 3, {0, 0, 5, 5}};
  const Target reused{4194401, "1717000099.000001", 3, {0, 0, 5, 5}};
  EXPECT_FALSE(require_target_of_owner(state, own));
  EXPECT_EQ(require_target_of_owner(state, reused),
            (ToolError{code::OWNER_CONFLICT, "Window does not belong to this entity"}));

  state.snapshots["s-1"] = Snapshot{"s-1", own, std::nullopt, {}, {}};
  state.snapshots["s-2"] = Snapshot{"s-2", reused, std::nullopt, {}, {}};
  EXPECT_EQ(read_snapshot_param(state, params(R"({"snapshot_id":7})")).error(), tool_errors::snapshot_required());
  EXPECT_EQ(read_snapshot_param(state, params(R"({})")).error(), tool_errors::snapshot_required());
  EXPECT_EQ(read_snapshot_param(state, params(R"({"snapshot_id":"s-9"})")).error(), tool_errors::stale_snapshot());
  auto foreign = read_snapshot_param(state, params(R"({"snapshot_id":"s-2"})"));
  ASSERT_TRUE(foreign);
  EXPECT_EQ(require_snapshot_of_owner(state, **foreign),
            (ToolError{code::OWNER_CONFLICT, "Foreign snapshot target"}));
  EXPECT_FALSE(require_snapshot_of_owner(state, state.snapshots.at("s-1")));

  forget_process_snapshots(state, own.pid, own.process_start);
  EXPECT_FALSE(state.snapshots.contains("s-1"));
  EXPECT_TRUE(state.snapshots.contains("s-2"));
}

TEST(RouterSteps, IntegerParamsAreJsonIntegersOnly) {
  const Json p = params(R"({"a":123,"b":-4,"c":123.0,"d":"5","e":1e2,"f":18446744073709551615})");
  EXPECT_EQ(integer_param(p, "a"), 123);
  EXPECT_EQ(integer_param(p, "b"), -4);
  for (const char* absent : {"c", "d", "e", "f", "missing"}) EXPECT_EQ(integer_param(p, absent), std::nullopt);
}

TEST(MethodTable, NamesAreRoutedExactly) {
  ServiceState state = owned_state();
  for (const char* name : {"operation", "launch", "image_pids", "ACT", "act ", "Capabilities", ""}) {
    auto result = run_tool_method(state, name, Json::object());
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), method_not_found_error()) << name;
  }
  std::size_t routed = 0;
  for (const auto& spec : method_table()) {
    if (spec.routing == Routing::router) ++routed;
    EXPECT_EQ(find_method(spec.name), &spec);
  }
  EXPECT_EQ(routed, 17u);  // every method but operation, launch and image_pids
}

}  // namespace
}  // namespace halvix
