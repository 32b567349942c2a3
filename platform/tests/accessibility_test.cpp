#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sim/clocks.hpp"
#include "support/manual_desktop.hpp"

namespace {

using namespace std::chrono_literals;
using plat::AxElement;
using plat::AxValue;
namespace ax = plat::ax_error;

constexpr std::int32_t kPid = 4194900;

const char* kDesktop = R"({
  "processes": [{"pid": 4194900, "executable": "/a", "app": {"name": "Forms", "active": true}},
                {"pid": 4194901, "executable": "/b", "app": {"name": "Stuck"}}],
  "ax": {
    "4194900": {
      "application": {"AXRole": "AXApplication", "windows": ["w"], "focused": "name"},
      "nodes": {
        "w": {"AXRole": "AXWindow", "AXTitle": "Form", "AXDocument": {"url": "file:///tmp/form.txt"}, "AXModal": false,
              "children": ["name", "shout", "password", "ok", "shared", "broken", "group"]},
        "name": {"AXRole": "AXTextField", "AXValue": "hello world", "settable": ["AXValue", "AXSelectedText"],
                 "selection": [6, 5], "frame": [10, 20, 200, 24]},
        "shout": {"AXRole": "AXTextField", "AXValue": "", "settable": ["AXValue"], "transform": "upper"},
        "short": {"AXRole": "AXTextField", "AXValue": "", "settable": ["AXValue"], "transform": {"maxLength": 3}},
        "picky": {"AXRole": "AXTextField", "AXValue": "", "settable": ["AXValue"], "transform": {"reject": -25201}},
        "password": {"AXRole": "AXTextField", "AXSubrole": "AXSecureTextField", "AXValue": "hunter2", "settable": ["AXValue"]},
        "ok": {"AXRole": "AXButton", "AXTitle": "OK", "AXEnabled": true,
               "actions": {"AXPress": {"result": 0, "do": [{"setAttribute": {"node": "w", "attribute": "AXTitle", "value": "Done"}}]}}},
        "broken": {"AXRole": "AXButton", "AXTitle": {"error": -25205}, "AXChildren": 3,
                   "actions": {"AXPress": -25200}, "setErrors": {"AXValue": -25200}, "settable": ["AXValue"]},
        "group": {"AXRole": "AXGroup", "children": ["shared", "short", "picky"], "AXChildren2": [{"element": "ok"}, 5]},
        "shared": {"AXRole": "AXStaticText", "AXValue": null, "delayMs": 100}
      }
    },
    "4194901": {"delayMs": 3000, "application": {"AXRole": "AXApplication"}}
  }})";

AxElement el(const char* node) { return AxElement{kPid, node}; }

TEST(Accessibility, AttributeReadsTheirKindsAndErrors) {
  ManualDesktop sim(kDesktop);
  auto& ax_api = sim.desktop->accessibility();
  auto app = ax_api.application_element(kPid);
  EXPECT_TRUE(app.is_application());
  auto windows = ax_api.copy_attribute(app, "AXWindows");
  ASSERT_EQ(windows.error, ax::kSuccess);
  EXPECT_EQ(*windows.value, (AxValue{AxValue::Array{AxValue{el("w")}}}));
  EXPECT_EQ(*ax_api.copy_attribute(app, "AXFocusedUIElement").value, AxValue{el("name")});

  struct Case {
    const char* node;
    const char* attribute;
    plat::AxError error;
    std::optional<AxValue> value;
  } cases[] = {
      {"w", "AXTitle", ax::kSuccess, AxValue{std::string("Form")}},
      {"w", "AXModal", ax::kSuccess, AxValue{false}},
      {"w", "AXDocument", ax::kSuccess, AxValue{plat::AxUrl{"file:///tmp/form.txt"}}},
      {"w", "AXSubrole", ax::kAttributeUnsupported, std::nullopt},
      {"name", "AXPosition", ax::kSuccess, AxValue{plat::Point{10, 20}}},
      {"name", "AXSize", ax::kSuccess, AxValue{plat::Size{200, 24}}},
      {"name", "AXSelectedText", ax::kSuccess, AxValue{std::string("world")}},
      {"name", "AXWindow", ax::kSuccess, AxValue{el("w")}},
      {"short", "AXWindow", ax::kSuccess, AxValue{el("w")}},
      {"password", "AXValue", ax::kSuccess, AxValue{std::string("••••••••")}},
      {"password", "AXSelectedText", ax::kNoValue, std::nullopt},
      {"broken", "AXTitle", ax::kAttributeUnsupported, std::nullopt},
      {"broken", "AXChildren", ax::kSuccess, AxValue{3.0}},
      {"ok", "AXChildren", ax::kSuccess, AxValue{AxValue::Array{}}},
      {"group", "AXChildren2", ax::kSuccess, AxValue{AxValue::Array{AxValue{el("ok")}, AxValue{5.0}}}},
      {"shared", "AXValue", ax::kSuccess, std::nullopt},
      {"missing", "AXRole", ax::kInvalidUIElement, std::nullopt},
  };
  for (const auto& c : cases) {
    auto result = ax_api.copy_attribute(el(c.node), c.attribute);
    EXPECT_EQ(result.error, c.error) << c.node << " " << c.attribute;
    EXPECT_EQ(result.value, c.value) << c.node << " " << c.attribute;
  }
}

TEST(Accessibility, SettingValuesPassesThroughTheFieldsTransform) {
  ManualDesktop sim(kDesktop);
  auto& ax_api = sim.desktop->accessibility();
  struct Case {
    const char* node;
    const char* attribute;
    std::string written;
    plat::AxError error;
    std::string stored;  // AXValue afterwards
  } cases[] = {
      {"shout", "AXValue", "quiet", ax::kSuccess, "QUIET"},
      {"short", "AXValue", "abcdef", ax::kSuccess, "abc"},
      {"picky", "AXValue", "anything", ax::kIllegalArgument, ""},
      {"broken", "AXValue", "x", ax::kFailure, ""},
      {"ok", "AXValue", "x", ax::kAttributeUnsupported, ""},
      {"name", "AXSelectedText", "there", ax::kSuccess, "hello there"},
      {"name", "AXValue", "replaced", ax::kSuccess, "replaced"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ax_api.set_attribute(el(c.node), c.attribute, AxValue{c.written}), c.error) << c.node;
    auto value = ax_api.copy_attribute(el(c.node), "AXValue");
    std::string stored = value.value && value.value->string() ? *value.value->string() : "";
    EXPECT_EQ(stored, c.stored) << c.node;
  }
  EXPECT_TRUE(ax_api.is_attribute_settable(el("name"), "AXSelectedText").settable);
  EXPECT_FALSE(ax_api.is_attribute_settable(el("ok"), "AXValue").settable);
  auto sets = sim.log("axSet");
  ASSERT_EQ(sets.size(), 7u);
  EXPECT_EQ(sets[0]["value"], "quiet");
  EXPECT_EQ(sets[2]["result"], -25201);
}

TEST(Accessibility, SecureFieldValuesNeverReachTheLog) {
  ManualDesktop sim(kDesktop);
  sim.desktop->accessibility().set_attribute(el("password"), "AXValue", AxValue{std::string("s3cret")});
  for (const auto& line : sim.desktop->event_log()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST(Accessibility, ActionsRunTheirReactions) {
  ManualDesktop sim(kDesktop);
  auto& ax_api = sim.desktop->accessibility();
  EXPECT_EQ(ax_api.perform_action(el("broken"), "AXPress"), ax::kFailure);
  EXPECT_EQ(ax_api.perform_action(el("ok"), "AXShowMenu"), ax::kActionUnsupported);
  EXPECT_EQ(*ax_api.copy_attribute(el("w"), "AXTitle").value, AxValue{std::string("Form")});
  EXPECT_EQ(ax_api.perform_action(el("ok"), "AXPress"), ax::kSuccess);
  EXPECT_EQ(*ax_api.copy_attribute(el("w"), "AXTitle").value, AxValue{std::string("Done")});
  auto actions = sim.log("axAction");
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[2]["node"], "ok");
  EXPECT_EQ(actions[2]["result"], 0);
}

TEST(Accessibility, HungElementsAnswerWithinTheirMessagingTimeout) {
  ManualDesktop sim(kDesktop);
  auto& ax_api = sim.desktop->accessibility();
  auto stuck = ax_api.application_element(4194901);
  auto start = sim.clock->monotonic_now();
  ASSERT_EQ(ax_api.set_messaging_timeout(stuck, 0.2f), ax::kSuccess);
  EXPECT_EQ(ax_api.copy_attribute(stuck, "AXRole").error, ax::kCannotComplete);
  auto spent = sim.clock->monotonic_now() - start;
  EXPECT_GE(spent, 199ms);
  EXPECT_LE(spent, 201ms);

  // A hang shorter than the time-out only delays the answer.
  start = sim.clock->monotonic_now();
  EXPECT_EQ(ax_api.copy_attribute(el("shared"), "AXRole").error, ax::kSuccess);
  EXPECT_EQ(sim.clock->monotonic_now() - start, 100ms);
}

TEST(Accessibility, TrustAndLiveness) {
  ManualDesktop sim(kDesktop);
  auto& ax_api = sim.desktop->accessibility();
  sim.desktop->apply(R"({"revoke": "accessibility"})");
  EXPECT_EQ(ax_api.copy_attribute(el("w"), "AXTitle").error, ax::kAPIDisabled);
  sim.desktop->apply(R"({"grant": "accessibility"})");
  sim.desktop->apply(R"({"quit": 4194900})");
  EXPECT_EQ(ax_api.copy_attribute(ax_api.application_element(kPid), "AXRole").error, ax::kInvalidUIElement);
  EXPECT_EQ(ax_api.perform_action(el("ok"), "AXPress"), ax::kInvalidUIElement);
}

TEST(Accessibility, TreeChangesByAction) {
  ManualDesktop sim(kDesktop);
  auto& ax_api = sim.desktop->accessibility();
  sim.desktop->apply(R"({"addNode": {"pid": 4194900, "id": "extra", "parent": "w", "node": {"AXRole": "AXButton"}}})");
  auto children = *ax_api.copy_attribute(el("w"), "AXChildren").value->array();
  EXPECT_EQ(children.back(), AxValue{el("extra")});
  // Elements read just before they go (so the lookups know them) are gone afterwards, and one added again
  // under the same name is the new one.
  ASSERT_EQ(ax_api.copy_attribute(el("ok"), "AXRole").error, ax::kSuccess);
  sim.desktop->apply(R"({"removeNode": {"pid": 4194900, "node": "ok"}})");
  EXPECT_EQ(ax_api.copy_attribute(el("ok"), "AXRole").error, ax::kInvalidUIElement);
  EXPECT_EQ(ax_api.set_attribute(el("ok"), "AXValue", AxValue{std::string("x")}), ax::kInvalidUIElement);
  children = *ax_api.copy_attribute(el("w"), "AXChildren").value->array();
  EXPECT_EQ(std::count(children.begin(), children.end(), AxValue{el("ok")}), 0);
  sim.desktop->apply(R"({"addNode": {"pid": 4194900, "id": "ok", "parent": "w", "node": {"AXRole": "AXCheckBox"}}})");
  EXPECT_EQ(*ax_api.copy_attribute(el("ok"), "AXRole").value, AxValue{std::string("AXCheckBox")});
  sim.desktop->apply(R"({"removeNode": {"pid": 4194900, "node": "ok"}})");
  EXPECT_EQ(*ax_api.copy_attribute(el("group"), "AXChildren2").value, (AxValue{AxValue::Array{AxValue{5.0}}}));
  sim.desktop->apply(R"({"focus": {"pid": 4194900, "node": null}})");
  EXPECT_EQ(ax_api.copy_attribute(ax_api.application_element(kPid), "AXFocusedUIElement").error, ax::kAttributeUnsupported);
}

TEST(Accessibility, DescriptionErrorsInTrees) {
  struct Case {
    const char* ax;
    const char* error;
  } cases[] = {
      {R"({"abc": {}})", "ax.abc: expected a pid"},
      {R"({"4194900": {"nodes": {"w": {"children": ["nope"]}}}})", "ax.4194900.nodes.w.children[0]: no element \"nope\""},
      {R"({"4194900": {"nodes": {"w": {"colour": 1}}}})", "ax.4194900.nodes.w.colour: unknown member"},
      {R"({"4194900": {"nodes": {"w": {"AXTitle": {"pint": [1, 2]}}}}})", "ax.4194900.nodes.w.AXTitle: expected a string"},
      {R"({"4194900": {"nodes": {"w": {"transform": "reverse"}}}})", "ax.4194900.nodes.w.transform: expected one of"},
      {R"({"4194900": {"nodes": {"w": {"actions": {"AXPress": {"do": [{"fly": 1}]}}}}}})",
       "ax.4194900.nodes.w.actions.AXPress.do[0].fly: unknown change"},
  };
  for (const auto& c : cases) {
    std::string description = std::string(R"({"processes": [{"pid": 4194900, "executable": "/a", "app": {"name": "A"}}], "ax": )") + c.ax + "}";
    try {
      plat::sim::Desktop::from_json(description);
      ADD_FAILURE() << "loaded: " << c.ax;
    } catch (const plat::sim::DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  try {
    plat::sim::Desktop::from_json(R"({"windows": [{"id": 1, "pid": 4194900, "bounds": [0,0,1,1], "ax": "w"}]})");
    ADD_FAILURE() << "a window linked to a missing element loaded";
  } catch (const plat::sim::DescriptionError& error) {
    EXPECT_NE(std::string(error.what()).find("windows[0].ax: no element \"w\""), std::string::npos) << error.what();
  }
}

}  // namespace

namespace {

// A hung element must not hold the desktop: other threads keep getting answers while it waits.
TEST(Accessibility, HangsDoNotBlockOtherCallers) {
  auto clock = std::make_shared<plat::sim::ScaledClock>(1.0);
  auto desktop = plat::sim::Desktop::from_json(kDesktop, {clock, {}});
  auto& ax_api = desktop->accessibility();
  auto stuck = ax_api.application_element(4194901);
  ax_api.set_messaging_timeout(stuck, 3.0f);
  std::atomic<bool> hung_started{false};
  std::chrono::steady_clock::time_point hung_done;
  std::thread hung([&] {
    hung_started = true;
    ax_api.copy_attribute(stuck, "AXRole");
    hung_done = std::chrono::steady_clock::now();
  });
  while (!hung_started) std::this_thread::yield();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(ax_api.copy_attribute(el("w"), "AXTitle").error, ax::kSuccess);
  EXPECT_TRUE(desktop->window_server().copy_window_list(plat::WindowListOption::all));
  auto others_done = std::chrono::steady_clock::now();
  hung.join();
  EXPECT_LT(others_done, hung_done) << "the other calls waited for the hung message";
}

}  // namespace
