// act through the real halvix-desktop on a simulated editor: what each action reports, what it changes in
// the application, what it refuses, what it posts (and to whom), and what a failure half-way leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/events.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_error;
using test::answer_result;
using test::AnswerError;
using test::AppDescription;
using test::ObservedApp;
using test::member;

Json parse(const char* text) { return *parse_json(text); }

Json action(const char* name, Json members = Json::object()) {
  members["action"] = name;
  return members;
}

Json key(const char* name, Json modifiers = nullptr) {
  Json params = action("key", Json::object({{"key", name}}));
  if (!modifiers.is_null()) params["modifiers"] = std::move(modifiers);
  return params;
}

const AnswerError kStale{"STALE_SNAPSHOT", "Snapshot expired or belongs to another service"};

// Key events in the event log as [keycode, down, flags], each checked to go to the pid only.
Json posted_keys(const ObservedApp& app) {
  Json keys = Json::array();
  for (const Json& entry : app.log("input")) {
    EXPECT_EQ(member(entry, {"target"}), Json("pid"));
    EXPECT_EQ(member(entry, {"pid"}), Json(app.description().pid));
    keys.as_array().push_back(Json::array({member(entry, {"keycode"}), member(entry, {"down"}), member(entry, {"flags"})}));
  }
  return keys;
}

TEST(Act, OutcomeConfirmsOnlyAValueReadBack) {
  ObservedApp app(test::sample_editor(test::unique_sim_pid(0)));
  struct Case {
    const char* element;
    Json params;
    int native_code;
    bool delivered;
    bool confirmed;
  };
  const Case cases[] = {
      {"plain", action("setValue", Json::object({{"value", "hello"}})), 0, true, true},
      // The field upper-cases what it is given: delivered, but not what was asked for.
      {"upper", action("setValue", Json::object({{"value", "hello"}})), 0, true, false},
      {"save", action("press"), 0, true, false},
      {"reject", action("press"), -25200, false, false},
      // The field refuses the value: its error is reported, nothing was delivered.
      {"picky", action("setValue", Json::object({{"value", "hello"}})), -25201, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const Json observation = app.observe();
    const std::string snapshot = member(answer_result(observation), {"snapshot_id"}).as_string();
    const Json answer = app.act(snapshot, test::element_id(observation, c.element), c.params);
    Json expected = Json::object({{"confirmed", c.confirmed},
                                  {"deliveryAccepted", c.delivered},
                                  {"dispatch", "attempted"},
                                  {"effect", c.confirmed ? "confirmed" : "unverified"},
                                  {"execution", Json::object({{"phase", "terminal"}})},
                                  {"nativeCode", c.native_code},
                                  {"snapshot_id", snapshot},
                                  {"target", app.description().target()},
                                  {"via", nullptr}});
    EXPECT_EQ(answer_result(answer), expected);
    EXPECT_EQ(member(answer, {"execution"}), parse(R"({"phase":"terminal"})"));
    // Every snapshot of the process is gone after an act, whatever it reported.
    EXPECT_EQ(answer_error(app.request("validate_snapshot", Json::object({{"snapshot_id", snapshot}}))), kStale);
    EXPECT_EQ(answer_error(app.act(snapshot, "e1", action("press"))), kStale);
  }
  EXPECT_EQ(app.log("axSet").size(), 3u);
  const Json after = app.observe();
  const Json::Array& fields = test::observed_elements(after);
  EXPECT_EQ(member(fields[1], {"value"}), Json("hello"));
  EXPECT_EQ(member(fields[2], {"value"}), Json("HELLO"));
}

TEST(Act, PressRunsTheElementsReactionAndTheNextObservationShowsIt) {
  ObservedApp app(test::sample_editor(test::unique_sim_pid(0)));
  const Json before = app.observe();
  EXPECT_EQ(member(test::observed_elements(before)[8], {"value"}), Json("Ready"));
  const Json pressed = app.act(member(answer_result(before), {"snapshot_id"}).as_string(),
                               test::element_id(before, "save"), action("press"));
  ASSERT_TRUE(answer_result(pressed).is_object()) << to_compact_json(pressed);
  const Json after = app.observe();
  EXPECT_EQ(member(test::observed_elements(after)[8], {"value"}), Json("Saved"));
  const auto actions = app.log("axAction");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(member(actions[0], {"node"}), Json("save"));
  EXPECT_EQ(member(actions[0], {"action"}), Json("AXPress"));
}

TEST(Act, RefusalsSendNothingAndKeepTheSnapshot) {
  ObservedApp app(test::sample_editor(test::unique_sim_pid(0)));
  const Json observation = app.observe();
  const std::string snapshot = member(answer_result(observation), {"snapshot_id"}).as_string();
  auto id = [&](const char* name) { return test::element_id(observation, name); };
  const AnswerError only_nine{"ACTION_UNSUPPORTED",
                              "Only AXPress, string setValue, key, typeText, clickAt, drag, scroll, menu and layout "
                              "are supported; no foreground fallback"};
  const AnswerError password{"SECURE_FIELD_REFUSED", "Password fields are never written by the AI; ask the user"};
  const AnswerError quit{"ACTION_UNSUPPORTED", "Quit and force-quit shortcuts are not allowed through background input"};
  struct Case {
    std::string element;
    Json params;
    AnswerError error;
  };
  const Case cases[] = {
      // A disabled element is refused before its action is even read.
      {id("disabled"), action("Press"), {"ACTION_UNSUPPORTED", "Element is disabled"}},
      {id("save"), action("Press"), only_nine},
      {id("save"), Json::object(), only_nine},
      {id("save"), Json::object({{"action", 5}}), only_nine},
      {id("status"), action("setValue", Json::object({{"value", "x"}})),
       {"ACTION_UNSUPPORTED", "Element value is not settable"}},
      {id("plain"), action("setValue", Json::object({{"value", 5}})), {"INVALID_ARGUMENT", "setValue requires a string"}},
      {id("plain"), action("setValue"), {"INVALID_ARGUMENT", "setValue requires a string"}},
      {id("secret"), action("setValue", Json::object({{"value", "hunter2"}})), password},
      {id("pin"), action("setValue", Json::object({{"value", "1234"}})), password},
      {"e99", action("press"), {"ELEMENT_NOT_FOUND", "Element is not part of this snapshot"}},
      {id("plain"), action("key"), {"INVALID_ARGUMENT", "key requires a key name"}},
      {id("plain"), key("F1"), {"INVALID_ARGUMENT", "Unsupported key name"}},
      {id("plain"), Json::object({{"action", "key"}, {"key", "a"}, {"modifiers", nullptr}}),
       {"INVALID_ARGUMENT", "modifiers must be an array"}},
      {id("plain"), key("q", Json::array({"cmd"})), quit},
      {id("plain"), key("esc", Json::array({"option", "cmd", "shift"})), quit},
      {id("plain"), key("escape", Json::array({"cmd", "alt"})), quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_compact_json(c.params));
    const Json answer = app.act(snapshot, c.element, c.params);
    EXPECT_EQ(answer_error(answer), c.error);
    EXPECT_EQ(member(answer, {"execution"}), parse(R"({"phase":"not_started"})"));
  }
  // An act without element_id finds nothing either.
  Json no_element = action("press");
  no_element["snapshot_id"] = snapshot;
  EXPECT_EQ(answer_error(app.request("act", no_element)).code, "ELEMENT_NOT_FOUND");

  EXPECT_EQ(member(answer_result(app.request("validate_snapshot", Json::object({{"snapshot_id", snapshot}}))), {"valid"}),
            Json(true));
  EXPECT_TRUE(app.log("input").empty());
  EXPECT_TRUE(app.log("axSet").empty());
  EXPECT_TRUE(app.log("axAction").empty());
}

TEST(Act, ChangesSinceTheObservationAreRefused) {
  // Each change happens when the application is activated, between observe and act.
  const std::int32_t pid = test::unique_sim_pid(0);
  auto set = [pid](const char* node, const char* attribute, Json value) {
    return Json::object({{"setAttribute", Json::object({{"pid", pid}, {"node", node}, {"attribute", attribute},
                                                        {"value", std::move(value)}})}});
  };
  const AnswerError context{"WINDOW_CONTEXT_CHANGED", "Window document, selection or focus changed after observation"};
  const AnswerError element{"ELEMENT_CHANGED", "Element changed after observation"};
  struct Case {
    const char* name;
    Json change;
    AnswerError error;  // empty: the act goes through
  };
  const Case cases[] = {
      {"window retitled", set("window", "AXTitle", "Other"), context},
      {"other document", set("window", "AXDocument", "file:///Users/me/other.txt"), context},
      {"focus moved", Json::object({{"focus", Json::object({{"pid", pid}, {"node", "upper"}})}}), context},
      {"value typed", set("plain", "AXValue", "typed"), element},
      {"label changed", set("plain", "AXDescription", "Name"), element},
      {"field moved", set("plain", "AXPosition", Json::object({{"point", Json::array({121, 140})}})), element},
      {"moved to another window", set("plain", "AXWindow", Json::object({{"element", "elsewhere"}})),
       {"ELEMENT_CHANGED", "Element no longer belongs to the exact AX window"}},
      {"disabled", set("plain", "AXEnabled", false), {"ACTION_UNSUPPORTED", "Element is disabled"}},
      {"window moved", Json::object({{"window", Json::object({{"id", 4101}, {"bounds", Json::array({101, 100, 800, 600})}})}}),
       {"TARGET_CHANGED", "Window owner or geometry changed; observe again"}},
      {"window closed", Json::object({{"closeWindow", 4101}}), {"WINDOW_GONE", "Exact window no longer exists"}},
      {"subrole changed", set("plain", "AXSubrole", "AXSearchField"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppDescription description = test::sample_editor(pid);
    description.nodes["elsewhere"] = test::ax_node("AXWindow", {0, 0, 10, 10});
    description.extra["rules"] =
        Json::array({Json::object({{"on", Json::object({{"activate", pid}})}, {"do", Json::array({c.change})}})});
    ObservedApp app(description);
    const Json observation = app.observe();
    const std::string snapshot = member(answer_result(observation), {"snapshot_id"}).as_string();
    ASSERT_TRUE(answer_result(app.request("activate")).is_object());
    const Json answer =
        app.act(snapshot, test::element_id(observation, "plain"), action("setValue", Json::object({{"value", "v"}})));
    EXPECT_EQ(answer_error(answer), c.error) << to_compact_json(answer);
    if (!c.error.code.empty()) {
      EXPECT_TRUE(app.log("axSet").empty());
    }
    if (c.error == context) {
      EXPECT_EQ(answer_error(app.request("validate_snapshot", Json::object({{"snapshot_id", snapshot}}))),
                (AnswerError{"WINDOW_CONTEXT_CHANGED", "Window context changed during screenshot capture"}));
    }
  }
}

TEST(Act, ActionWhoseChecksOutlastTheBudgetIsRefusedNotWaitedOut) {
  // After the observation the focus moves to a list whose eight selected rows never answer; re-reading the
  // window context before the action then takes longer than the whole 4 s budget.
  const std::int32_t pid = test::unique_sim_pid(0);
  AppDescription description = test::sample_editor(pid);
  Json rows = Json::array();
  for (int i = 0; i < 8; ++i) {
    const std::string row = "row" + std::to_string(i);
    rows.as_array().push_back(Json::object({{"element", row}}));
    description.nodes[row] = test::ax_node("AXRow", {0, 0, 10, 10}, Json::object({{"delayMs", 600000}}));
  }
  description.nodes["list"] = test::ax_node("AXList", {0, 0, 10, 10}, Json::object({{"AXSelectedChildren", rows}}));
  description.extra["rules"] = Json::array({Json::object(
      {{"on", Json::object({{"activate", pid}})},
       {"do", Json::array({Json::object({{"focus", Json::object({{"pid", pid}, {"node", "list"}})}})})}})});
  // Four times faster: each 4 s budget costs a second, and the snapshot's 30 s leave seven and a half seconds of
  // real time for the requests around them.
  ObservedApp app(description, 4);

  const Json observation = app.observe();
  const std::string snapshot = member(answer_result(observation), {"snapshot_id"}).as_string();
  ASSERT_TRUE(answer_result(app.request("activate")).is_object());
  const Json answer = app.act(snapshot, test::element_id(observation, "save"), action("press"));
  EXPECT_EQ(answer_error(answer), (AnswerError{"AX_BUDGET_EXCEEDED", "AX observation/check budget exhausted"}));
  EXPECT_TRUE(app.log("axAction").empty());
  // The refusal keeps the snapshot, like every failing act: a second try meets the same budget.
  EXPECT_EQ(answer_error(app.act(snapshot, test::element_id(observation, "save"), action("press"))).code,
            "AX_BUDGET_EXCEEDED");
}

TEST(Act, KeysGoToTheOwnerPidOnlyWithExactlyTheirFlags) {
  AppDescription description = test::sample_editor(test::unique_sim_pid(0));
  description.app["active"] = false;
  ObservedApp app(description);
  const std::uint64_t cmd = plat::event_flag::kCommand;
  const std::uint64_t ctrl = plat::event_flag::kControl;
  const AnswerError background{"APP_NOT_FRONTMOST",
                               "Text input needs the owned App to be frontmost; call activate first (it changes the "
                               "user's focus). Nothing was sent."};
  // In the background only Command and Control shortcuts go out.
  EXPECT_TRUE(answer_result(app.act_fresh("plain", key("q", Json::array({"ctrl"})))).is_object());
  EXPECT_TRUE(answer_result(app.act_fresh("plain", key("v", Json::array({"command"})))).is_object());
  EXPECT_EQ(answer_error(app.act_fresh("plain", key("a"))), background);
  EXPECT_EQ(answer_error(app.act_fresh("plain", key("a", Json::array({"shift", "option"})))), background);
  ASSERT_TRUE(answer_result(app.request("activate")).is_object());
  const Json typed = app.act_fresh("plain", key("a", Json::array({"shift"})));
  EXPECT_EQ(member(answer_result(typed), {"deliveryAccepted"}), Json(true));
  EXPECT_EQ(member(answer_result(typed), {"confirmed"}), Json(false));
  EXPECT_TRUE(answer_result(app.act_fresh("plain", key("return", Json::array()))).is_object());

  const std::uint64_t shift = plat::event_flag::kShift;
  EXPECT_EQ(posted_keys(app), Json::array({Json::array({12, true, ctrl}), Json::array({12, false, ctrl}),
                                           Json::array({9, true, cmd}), Json::array({9, false, cmd}),
                                           Json::array({0, true, shift}), Json::array({0, false, shift}),
                                           Json::array({36, true, 0}), Json::array({36, false, 0})}));
  // The shifted "a" reached the focused field.
  const Json after = app.observe();
  EXPECT_EQ(member(test::observed_elements(after)[1], {"value"}), Json("A"));
}

TEST(Act, NoTextKeyReachesAFocusedPasswordField) {
  const std::int32_t pid = test::unique_sim_pid(0);
  const AnswerError password{"SECURE_FIELD_REFUSED", "Password fields are never written by the AI; ask the user"};
  struct Case {
    const char* name;
    std::function<void(AppDescription&)> focus;
    AnswerError error;
  };
  const Case cases[] = {
      {"role", [](AppDescription& app) { app.application["focused"] = "secret"; }, password},
      {"subrole", [](AppDescription& app) { app.application["focused"] = "pin"; }, password},
      {"unreadable focus",
       [](AppDescription& app) {
         app.application.as_object().erase("focused");
         app.application["AXFocusedUIElement"] = Json::object({{"error", -25204}});
       },
       password},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppDescription description = test::sample_editor(pid);
    c.focus(description);
    ObservedApp app(description);
    for (const Json& refused : {key("a"), key("space"), key("7", Json::array({"shift"})), key("v", Json::array({"cmd"}))}) {
      EXPECT_EQ(answer_error(app.act_fresh("plain", refused)), c.error) << to_compact_json(refused);
    }
    // Keys that write no text still go out.
    for (const Json& allowed : {key("return"), key("tab"), key("left", Json::array({"shift"})), key("a", Json::array({"cmd"}))}) {
      EXPECT_TRUE(answer_result(app.act_fresh("plain", allowed)).is_object()) << to_compact_json(allowed);
    }
    EXPECT_EQ(posted_keys(app).as_array().size(), 8u);
  }
}

TEST(Act, InputLeftHalfDoneIsReleasedAndBlocksFurtherInput) {
  const std::int32_t pid = test::unique_sim_pid(0);
  struct Case {
    const char* name;
    int failing_creation;  // 1-based keyboard event creation that fails
    Json posted;           // [keycode, down, flags] in the log
    bool blocked;          // further input refused afterwards
  };
  const Case cases[] = {
      // The key-down never went out: nothing is uncertain.
      {"key-down fails", 1, Json::array(), false},
      // The key-down went out without its key-up: the key is released and the service stops taking input.
      {"key-up fails", 2, Json::array({Json::array({0, true, 0}), Json::array({0, false, 0})}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppDescription description = test::sample_editor(pid);
    description.extra["faults"] =
        Json::object({{"eventCreation", Json::object({{"keyboard", Json::array({c.failing_creation})}})}});
    ObservedApp app(description);
    const std::string snapshot = app.snapshot();
    EXPECT_EQ(answer_error(app.act(snapshot, "e1", key("a"))),
              (AnswerError{"NATIVE_KEY_FAILED", "Cannot create key event"}));
    EXPECT_EQ(posted_keys(app), c.posted);
    const Json next = app.act(snapshot, "e5", action("press"));
    const Json cleanup = app.request("terminate", Json::object({{"pid", pid}, {"process_start", "1717000000000001"}}));
    if (c.blocked) {
      EXPECT_EQ(answer_error(next), (AnswerError{"EXECUTION_UNCONFIRMED",
                                                 "Resolve the original native operation before further input"}));
      EXPECT_EQ(answer_error(cleanup),
                (AnswerError{"EXECUTION_UNCONFIRMED",
                             "Native input outcome remains uncertain; automatic cleanup refused"}));
    } else {
      EXPECT_TRUE(answer_result(next).is_object()) << to_compact_json(next);
      EXPECT_TRUE(answer_result(cleanup).is_object()) << to_compact_json(cleanup);
    }
  }
}

}  // namespace
}  // namespace halvix
