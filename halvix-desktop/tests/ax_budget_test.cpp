// The accessibility budget: the messaging time-out a thread may still spend, and how scopes nest.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "macos/ax/ax_budget.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"

namespace halvix {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(AxBudget, MessagingTimeoutIsTheSmallerOfWhatRemainsAndTwoTenths) {
  const nanoseconds now = seconds(100);
  struct Case {
    AxDeadline deadline;
    float timeout;  // < 0: AX_BUDGET_EXCEEDED
  };
  const Case cases[] = {
      {std::nullopt, 0.2f},
      {now + seconds(4), 0.2f},
      {now + milliseconds(200), 0.2f},
      {now + milliseconds(50), 0.05f},
      {now + nanoseconds(1), 1e-9f},
      {now, -1},
      {now - seconds(1), -1},
  };
  for (const Case& c : cases) {
    auto timeout = ax_messaging_timeout(c.deadline, now);
    const auto label = c.deadline ? std::to_string((*c.deadline - now).count()) + " ns left" : "no deadline";
    if (c.timeout < 0) {
      ASSERT_FALSE(timeout) << label;
      EXPECT_EQ(timeout.error(), (ToolError{code::AX_BUDGET_EXCEEDED, "AX observation/check budget exhausted"}));
    } else {
      ASSERT_TRUE(timeout) << label;
      EXPECT_FLOAT_EQ(*timeout, c.timeout) << label;
    }
  }
}

TEST(AxBudget, InnerScopesShortenButNeverExtendAndRestoreOnExit) {
  auto clock = std::make_shared<plat::sim::ManualClock>();
  plat::install(plat::sim::Desktop::from_json("{}", {clock, {}}));
  ASSERT_FALSE(current_ax_deadline());
  {
    AxBudgetScope outer;
    const AxDeadline outer_deadline = current_ax_deadline();
    ASSERT_EQ(outer_deadline, clock->uptime() + seconds(4));
    clock->advance(seconds(3));  // 1 s of the outer budget is left
    {
      AxBudgetScope inner;
      EXPECT_EQ(current_ax_deadline(), outer_deadline);
    }
    EXPECT_EQ(current_ax_deadline(), outer_deadline);
  }
  EXPECT_FALSE(current_ax_deadline());

  {
    AxBudgetScope outer;
    const AxDeadline outer_deadline = current_ax_deadline();
    {
      // Restored on every path, also when the work inside fails by throwing.
      try {
        AxBudgetScope inner;
        throw std::runtime_error("work failed");
      } catch (const std::runtime_error&) {
      }
    }
    EXPECT_EQ(current_ax_deadline(), outer_deadline);
  }
  EXPECT_FALSE(current_ax_deadline());
}

}  // namespace
}  // namespace halvix
