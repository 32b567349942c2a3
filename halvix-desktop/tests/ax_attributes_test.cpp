// Attribute reads under the budget, in process on a simulated desktop with a manual clock: the error texts
// callers see, the type checks of lists, and that nothing is sent once the budget is spent.
#include <gtest/gtest.h>

#include <memory>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"

namespace halvix {
namespace {

constexpr std::int32_t kPid = 4194401;

class AxAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = plat::sim::Desktop::from_json(R"({
      "processes": [{"pid": 4194401, "start": "1717000000000001", "executable": "/Applications/E.app/E",
                     "app": {"name": "E"}}],
      "ax": {"4194401": {"application": {"AXRole": "AXApplication"}, "nodes": {
        "field": {"AXRole": "AXTextField", "AXValue": 3, "AXTitle": null, "frame": [1, 2, 3, 4],
                  "AXChildren": 7},
        "group": {"AXRole": "AXGroup", "AXChildren": [{"element": "field"}, 3], "AXPosition": {"point": [5, 6]}},
        "stubborn": {"AXRole": "AXButton", "timeoutFails": true}
      }}}
    })", {clock_, {}});
    plat::install(desktop_);
  }

  std::shared_ptr<plat::sim::ManualClock> clock_ = std::make_shared<plat::sim::ManualClock>();
  std::shared_ptr<plat::sim::Desktop> desktop_;
  const plat::AxElement field_{kPid, "field"};
  const plat::AxElement group_{kPid, "group"};
};

TEST_F(AxAttributes, FailuresNameTheAttributeAndItsErrorNumber) {
  struct Case {
    plat::AxElement element;
    const char* attribute;
    ToolError error;
  };
  const Case cases[] = {
      {field_, "AXSubrole", {code::AX_ATTRIBUTE_UNAVAILABLE, "AXSubrole: -25205"}},
      {field_, "AXTitle", {code::AX_ATTRIBUTE_UNAVAILABLE, "Null AX attribute"}},
      {{kPid, "missing"}, "AXRole", {code::AX_ATTRIBUTE_UNAVAILABLE, "AXRole: -25202"}},
      {{kPid, "stubborn"}, "AXRole", {code::AX_TIMEOUT_UNAVAILABLE, "Cannot install bounded AX messaging timeout"}},
  };
  for (const Case& c : cases) {
    auto value = copy_ax_attribute(c.element, c.attribute);
    ASSERT_FALSE(value) << c.attribute;
    EXPECT_EQ(value.error(), c.error);
    EXPECT_EQ(read_ax_string(c.element, c.attribute), std::nullopt);
  }
}

TEST_F(AxAttributes, TypedReadersTakeOnlyTheirKind) {
  EXPECT_EQ(read_ax_string(field_, "AXRole"), "AXTextField");
  EXPECT_EQ(read_ax_string(field_, "AXValue"), std::nullopt);  // a number
  EXPECT_EQ(read_ax_bool(field_, "AXRole"), std::nullopt);
  EXPECT_EQ(read_ax_frame(field_), (plat::Rect{1, 2, 3, 4}));
  EXPECT_EQ(read_ax_frame(group_), std::nullopt);  // a position without a size

  // A list must hold elements only.
  for (const auto& element : {field_, group_}) {
    auto children = read_ax_array(element, "AXChildren");
    ASSERT_FALSE(children) << element.node;
    EXPECT_EQ(children.error(), (ToolError{code::AX_TYPE_MISMATCH, "AXChildren"}));
  }
}

TEST_F(AxAttributes, NothingIsSentOnceTheBudgetIsSpent) {
  AxBudgetScope budget;
  EXPECT_TRUE(copy_ax_attribute(field_, "AXRole"));
  clock_->advance(std::chrono::seconds(4));
  const auto sent = desktop_->ax_message_count();
  auto value = copy_ax_attribute(field_, "AXRole");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error(), (ToolError{code::AX_BUDGET_EXCEEDED, "AX observation/check budget exhausted"}));
  EXPECT_EQ(read_ax_string(field_, "AXRole"), std::nullopt);
  EXPECT_EQ(desktop_->ax_message_count(), sent);
}

}  // namespace
}  // namespace halvix
