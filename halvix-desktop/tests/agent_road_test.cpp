// One agent's whole road through the real host on the built-in sample desktop: claim the note application,
// list its windows, observe, set the note, open and answer its confirmation dialog, ask the user to look,
// and clean up. Each answer and what reached the desktop's event log is checked along the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/desktop.hpp"
#include "protocol/json_writer.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_error;
using test::answer_result;
using test::AnswerError;
using test::member;
using test::ObservedApp;
using test::unique_sim_pid;

constexpr std::uint32_t kWindow = 4101;
constexpr std::uint32_t kConfirmWindow = 4102;

// The kinds of the log entries that show the road's effects, in order.
std::vector<std::string> road_kinds(ObservedApp& session) {
  std::vector<std::string> kinds;
  for (const Json& entry : session.log()) {
    const std::string kind = member(entry, {"kind"}).as_string();
    std::string detail;
    if (kind == "axSet") detail = member(entry, {"node"}).as_string() + "." + member(entry, {"attribute"}).as_string();
    if (kind == "axAction") detail = member(entry, {"node"}).as_string() + "." + member(entry, {"action"}).as_string();
    if (kind == "notification" || kind == "terminate" || kind == "quit") detail = "-";
    if (!detail.empty()) kinds.push_back(kind + " " + detail);
  }
  return kinds;
}

TEST(AgentRoad, ClaimObserveActAnswerTheDialogAskForAttentionAndCleanUp) {
  const std::int32_t pid = unique_sim_pid(0);
  ObservedApp session(plat::sim::default_description_with_sample_pid(pid), pid);
  auto& host = session.host();

  // targets: the note window is listed with the owner's identity.
  const Json target = session.target(kWindow);
  ASSERT_FALSE(target.is_null());
  EXPECT_EQ(member(target, {"pid"}), Json(pid));
  EXPECT_EQ(member(target, {"process_start"}), Json("1717000000000001"));

  // observe, then setValue on the note field, read back and confirmed.
  const Json set = session.act_fresh(kWindow, "note", Json::object({{"action", "setValue"}, {"value", "Buy milk"}}));
  ASSERT_EQ(answer_error(set), AnswerError{}) << to_compact_json(set);
  EXPECT_EQ(member(set, {"result", "confirmed"}), Json(true));
  EXPECT_EQ(member(set, {"result", "effect"}), Json("confirmed"));
  EXPECT_EQ(member(session.element(kWindow, "note"), {"value"}), Json("Buy milk"));

  // Pressing Clear opens a confirmation dialog, which dialogs lists and dialog_press answers.
  const Json press = session.act_fresh(kWindow, "clear", Json::object({{"action", "press"}}));
  ASSERT_EQ(answer_error(press), AnswerError{}) << to_compact_json(press);
  const Json dialogs = answer_result(host.request("dialogs"));
  std::optional<std::size_t> index;
  const auto& owned = member(dialogs, {"dialogs"}).as_array();
  for (std::size_t i = 0; i < owned.size(); ++i) {
    if (member(owned[i], {"windowId"}) == Json(kConfirmWindow)) index = i;
  }
  ASSERT_TRUE(index.has_value()) << to_compact_json(dialogs);
  EXPECT_EQ(member(owned[*index], {"title"}), Json("Clear"));
  EXPECT_EQ(member(owned[*index], {"texts"}), Json::array({"Clear the note?"}));
  EXPECT_EQ(member(owned[*index], {"buttons"}), Json::array({"Cancel", "Clear"}));
  const Json answered = host.request("dialog_press", Json::object({{"index", *index}, {"button", "Clear"}}));
  ASSERT_EQ(answer_error(answered), AnswerError{}) << to_compact_json(answered);
  EXPECT_TRUE(member(answer_result(host.request("dialogs")), {"dialogs"}).as_array().empty());
  EXPECT_EQ(member(session.element(kWindow, "status"), {"value"}), Json("Cleared"));

  // attention centres the window, glides the cursor there and notifies.
  const Json attention =
      answer_result(host.request("attention", Json::object({{"message", "The note is cleared; please check it"},
                                                            {"placement", "center"}})));
  EXPECT_EQ(member(attention, {"placed"}), Json(true)) << to_compact_json(attention);
  EXPECT_EQ(member(attention, {"raised"}), Json(true));
  EXPECT_EQ(member(attention, {"notified"}), Json(true));
  EXPECT_EQ(member(attention, {"reason"}), Json(nullptr));
  EXPECT_EQ(member(attention, {"window", "windowId"}), Json(kWindow));
  EXPECT_EQ(member(attention, {"window", "bounds"}), member(session.target(kWindow), {"bounds"}));

  // terminate: the application quits.
  const Json ended = host.request("terminate", Json::object({{"pid", pid}, {"process_start", "1717000000000001"}}));
  ASSERT_EQ(answer_error(ended), AnswerError{}) << to_compact_json(ended);
  EXPECT_EQ(member(ended, {"result", "closed"}), Json(true)) << to_compact_json(ended);

  EXPECT_EQ(road_kinds(session), (std::vector<std::string>{
                                     "axSet note.AXValue",
                                     "axAction clear.AXPress",
                                     "axAction confirmClear.AXPress",
                                     "axAction window.AXRaise",
                                     "axSet window.AXSize",
                                     "axSet window.AXPosition",
                                     "axSet window.AXSize",
                                     "notification -",
                                     "terminate -",
                                     "quit -",
                                 }));
  const auto notifications = session.log("notification");
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(member(notifications[0], {"arguments"}).as_array()[7], Json("The note is cleared; please check it"));
  EXPECT_EQ(member(notifications[0], {"arguments"}).as_array()[9], Json("Scratchpad"));
  EXPECT_FALSE(session.log("overlay").empty());
}

}  // namespace
}  // namespace halvix
