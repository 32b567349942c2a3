// observe and validate_snapshot through the real halvix-desktop on simulated desktops: what an observation
// holds, the bounds of the tree walk, the exact window mapping, the window context, hung applications and
// the snapshot table's limit and expiry.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <string>

#include "macos/observe/element_description.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_error;
using test::answer_result;
using test::AnswerError;
using test::AppDescription;
using test::ax_node;
using test::ObservedApp;
using test::member;

Json parse(const char* text) { return *parse_json(text); }

std::string leaf_name(int i) { return "n" + std::to_string(i); }

// A window whose element has `count` plain children.
AppDescription wide_window(std::int32_t pid, int count) {
  AppDescription app;
  app.pid = pid;
  Json children = Json::array();
  app.nodes = Json::object();
  for (int i = 0; i < count; ++i) {
    children.as_array().emplace_back(leaf_name(i));
    app.nodes[leaf_name(i)] = ax_node("AXStaticText", {110.0 + i, 110, 10, 10});
  }
  app.nodes["window"] = Json::object({{"AXRole", "AXWindow"}, {"children", std::move(children)}});
  return app;
}

// An observation writes each description straight from its facts; act compares the same description built
// as a value. Both must be the writer's bytes for every kind of fact.
TEST(Observe, WrittenDescriptionIsTheWritersTextOfTheDescriptionValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ElementFacts full;
  full.value_settable = true;
  full.role = "AXTextField";
  full.subrole = "AXSecureTextField";
  full.title = "Name \"quoted\" \\ back";
  full.label = "line\nbreak\ttab\x01";
  full.identifier = "é😀";
  full.value = "";
  full.frame = plat::Rect{-0.0, 0.5, 1e16, 9007199254740993.0};
  ElementFacts odd_frame;
  odd_frame.role = "AXButton";
  odd_frame.frame = plat::Rect{nan, inf, -inf, 1.5e-7};
  const std::pair<ElementFacts, std::size_t> cases[] = {{ElementFacts{}, 0}, {full, 7}, {odd_frame, 255}};
  for (const auto& [facts, position] : cases) {
    EXPECT_EQ(element_description_text(facts, position),
              to_compact_json(element_description_json(facts, position)))
        << position;
  }
}

TEST(Observe, SnapshotsAreLookedUpBeforeTheOwnerIsRequired) {
  test::InteractiveHost host;
  struct Case {
    const char* method;
    const char* params;
    AnswerError error;
  };
  const AnswerError stale{"STALE_SNAPSHOT", "Snapshot expired or belongs to another service"};
  const Case cases[] = {
      {"validate_snapshot", R"({"snapshot_id":"1-2-3"})", stale},
      {"act", R"({"snapshot_id":"1-2-3","element_id":"e0","action":"press"})", stale},
      {"act", R"({"snapshot_id":7})", {"SNAPSHOT_REQUIRED", "Use a fresh snapshot from this service"}},
      {"validate_snapshot", R"({})", {"SNAPSHOT_REQUIRED", "Use a fresh snapshot from this service"}},
      // observe asks for the owner before it reads its target.
      {"observe", R"({"target":"w"})",
       {"OWNER_REQUIRED", "Claim an exclusively owned process before observing its contents"}},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_error(host.request(c.method, parse(c.params))), c.error) << c.method;
}

TEST(Observe, DescribesTheWindowBreadthFirstWithItsElements) {
  ObservedApp app(test::sample_editor(test::unique_sim_pid(0)));
  const Json answer = app.observe();
  const Json result = answer_result(answer);
  ASSERT_TRUE(result.is_object()) << to_compact_json(answer);

  const Json::Array& elements = test::observed_elements(answer);
  ASSERT_EQ(elements.size(), 11u);
  for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(member(elements[i], {"id"}), Json("e" + std::to_string(i)));
  EXPECT_EQ(elements[0], parse(R"({"bounds":[100.0,100.0,800.0,600.0],"description":null,"id":"e0","identifier":null,
      "isValueSettable":false,"label":null,"role":"AXWindow","subrole":"AXStandardWindow","title":"Draft","value":null})"));
  EXPECT_EQ(elements[1], parse(R"({"bounds":[120.0,140.0,300.0,24.0],"description":null,"id":"e1","identifier":"plain",
      "isValueSettable":true,"label":null,"role":"AXTextField","subrole":null,"title":null,"value":""})"));
  // A numeric value is not reported; label and description are the same attribute.
  EXPECT_EQ(elements[9], parse(R"({"bounds":[120.0,300.0,200.0,20.0],"description":"Volume","id":"e9",
      "identifier":"slider","isValueSettable":false,"label":"Volume","role":"AXSlider","subrole":null,"title":null,
      "value":null})"));

  const std::string instance = member(answer, {"service_instance"}).as_string();
  EXPECT_EQ(member(result, {"snapshot_id"}), Json(instance + "-1"));
  EXPECT_EQ(member(result, {"target"}), app.description().target());
  EXPECT_EQ(member(result, {"accessibility"}),
            parse(R"({"complete":true,"reasons":[],"scope":"exposed_accessibility_tree"})"));
  EXPECT_EQ(member(result, {"coordinateMapping"}), parse(R"({"imageOrigin":"top-left","logicalSize":[800.0,600.0],
      "pixelsPerPoint":null,"screenOrigin":[100.0,100.0],"unit":"points"})"));
  EXPECT_EQ(member(result, {"image"}), Json(nullptr));
  EXPECT_EQ(member(result, {"overlays"}), Json::array());

  const Json validated = app.request("validate_snapshot", Json::object({{"snapshot_id", instance + "-1"}}));
  EXPECT_EQ(answer_result(validated), Json::object({{"snapshot_id", instance + "-1"},
                                                    {"target", app.description().target()},
                                                    {"valid", true}}));
}

TEST(Observe, ModesTreeAndElementsAreOneSnapshotModeReadsNoTree) {
  ObservedApp app(test::sample_editor(test::unique_sim_pid(0)));
  const Json tree = answer_result(app.observe("tree"));
  for (const char* same : {static_cast<const char*>("elements"), static_cast<const char*>(nullptr)}) {
    const Json other = answer_result(app.observe(same));
    EXPECT_EQ(member(other, {"elements"}), member(tree, {"elements"}));
    EXPECT_EQ(member(other, {"accessibility"}), member(tree, {"accessibility"}));
  }
  // A mode that is no string reads the tree.
  Json numeric = app.request("observe", Json::object({{"target", app.description().target()}, {"mode", 5}}));
  EXPECT_EQ(member(answer_result(numeric), {"elements"}), member(tree, {"elements"}));

  const Json bare = answer_result(app.observe("snapshot"));
  EXPECT_EQ(member(bare, {"elements"}), Json::array());
  EXPECT_EQ(member(bare, {"accessibility"}), parse(R"({"complete":false,"reasons":"AX_NOT_REQUESTED"})"));
  // Its snapshot holds no element to act on.
  const Json act = app.act(member(bare, {"snapshot_id"}).as_string(), "e0", Json::object({{"action", "press"}}));
  EXPECT_EQ(answer_error(act), (AnswerError{"ELEMENT_NOT_FOUND", "Element is not part of this snapshot"}));

  EXPECT_EQ(answer_error(app.observe("image")),
            (AnswerError{"CAPTURE_HELPER_REQUIRED", "Image capture must use the one-shot capture helper"}));
}

TEST(Observe, ListsForeignWindowsLyingOverTheTarget) {
  AppDescription description = test::sample_editor(test::unique_sim_pid(0));
  const std::int32_t other = test::unique_sim_pid(1);
  description.windows = parse(R"([
      {"id": 5001, "pid": 1, "layer": 0, "bounds": [850, 650, 100, 100], "ownerName": "Notes"},
      {"id": 5002, "pid": 1, "layer": 0, "bounds": [300, 300, 100, 100], "alpha": 0.005, "ownerName": "Ghost"},
      {"id": 5003, "pid": 1, "layer": 3, "bounds": [0, 90, 1440, 24], "ownerName": "Menu"},
      {"id": 5004, "pid": 1, "layer": 0, "bounds": [900, 100, 50, 50], "ownerName": "Beside"}])");
  for (Json& window : description.windows.as_array()) window["pid"] = other;
  ObservedApp app(description);
  const Json result = answer_result(app.observe());
  Json listed = Json::array();
  for (const Json& overlay : member(result, {"overlays"}).as_array()) {
    listed.as_array().push_back(Json::array({member(overlay, {"windowId"}), member(overlay, {"blocking"})}));
  }
  // The blocking one first; the invisible one and the one only touching the edge are not listed.
  EXPECT_EQ(listed, parse("[[5003,true],[5001,false]]")) << to_compact_json(result);
}

TEST(Observe, WalkStaysWithinItsElementAndDepthBounds) {
  const std::int32_t pid = test::unique_sim_pid(0);
  struct Case {
    const char* name;
    std::function<AppDescription()> app;
    std::size_t elements;
    const char* accessibility;
  };
  auto chain = [pid](int length) {
    AppDescription app;
    app.pid = pid;
    app.nodes = Json::object();
    for (int i = length - 1; i >= 1; --i) {
      Json members = i + 1 < length ? Json::object({{"children", Json::array({leaf_name(i + 1)})}}) : Json::object();
      app.nodes[leaf_name(i)] = ax_node("AXGroup", {110, 110, 10, 10}, std::move(members));
    }
    app.nodes["window"] = Json::object({{"AXRole", "AXWindow"}, {"children", Json::array({leaf_name(1)})}});
    return app;
  };
  const Case cases[] = {
      {"300 elements", [&] { return wide_window(pid, 299); }, 256,
       R"({"complete":false,"reasons":["AX_BUDGET_EXCEEDED"],"scope":"exposed_accessibility_tree"})"},
      {"exactly 256", [&] { return wide_window(pid, 255); }, 256,
       R"({"complete":true,"reasons":[],"scope":"exposed_accessibility_tree"})"},
      // Depths 0 to 24 are read; the element at depth 24 with a child is cut off there.
      {"26 levels", [&] { return chain(26); }, 25,
       R"({"complete":false,"reasons":["AX_DEPTH_EXCEEDED"],"scope":"exposed_accessibility_tree"})"},
      {"25 levels", [&] { return chain(25); }, 25,
       R"({"complete":true,"reasons":[],"scope":"exposed_accessibility_tree"})"},
      {"shared child",
       [&] {
         AppDescription app = wide_window(pid, 2);
         app.nodes["n0"]["children"] = Json::array({"shared"});
         app.nodes["n1"]["children"] = Json::array({"shared"});
         app.nodes["shared"] = ax_node("AXButton", {120, 120, 10, 10});
         return app;
       },
       4, R"({"complete":true,"reasons":[],"scope":"exposed_accessibility_tree"})"},
      {"unreadable children",
       [&] {
         AppDescription app = wide_window(pid, 3);
         app.nodes["n0"].as_object().erase("children");
         app.nodes["n0"]["AXChildren"] = Json::object({{"error", -25204}});
         app.nodes["n2"].as_object().erase("children");
         app.nodes["n2"]["AXChildren"] = 7;  // not a list
         return app;
       },
       4, R"({"complete":false,"reasons":["AX_CHILDREN_UNAVAILABLE","AX_CHILDREN_UNAVAILABLE"],
              "scope":"exposed_accessibility_tree"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObservedApp app(c.app());
    const Json answer = app.observe();
    const Json::Array& elements = test::observed_elements(answer);
    ASSERT_EQ(elements.size(), c.elements) << to_compact_json(answer);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      ASSERT_EQ(member(elements[i], {"id"}), Json("e" + std::to_string(i)));
    }
    EXPECT_EQ(member(answer_result(answer), {"accessibility"}), parse(c.accessibility));
  }
}

TEST(Observe, RefusesWindowsItCannotMapToExactlyOneElement) {
  const std::int32_t pid = test::unique_sim_pid(0);
  struct Case {
    const char* name;
    std::function<void(AppDescription&)> change;
    AnswerError error;
  };
  const AnswerError same_frames{"AX_WINDOW_AMBIGUOUS",
                                "Multiple native windows share these bounds; cannot safely map AX identity"};
  const AnswerError not_found{"AX_WINDOW_NOT_FOUND",
                              "The exact captured window is not present in the available AX window geometry"};
  const Case cases[] = {
      {"second window with the same frame",
       [&](AppDescription& app) {
         app.windows.as_array().push_back(
             Json::object({{"id", 4102}, {"pid", pid}, {"bounds", Json::array({100, 100, 800, 600})}}));
       },
       same_frames},
      {"no window elements",
       [](AppDescription& app) { app.application["windows"] = Json::array(); }, not_found},
      {"window elements without window role",
       [](AppDescription& app) {
         app.nodes["panel"] = ax_node("AXGroup", {100, 100, 800, 600});
         app.application["windows"] = Json::array({"panel"});
       },
       {"AX_WINDOW_DATA_INVALID",
        "macOS returned AXWindows entries without usable window roles and bounds; the exact window cannot be "
        "controlled safely"}},
      {"window element elsewhere",
       [](AppDescription& app) {
         app.window_has_element = false;
         app.nodes["window"]["frame"] = Json::array({100, 100, 800, 599});
       },
       not_found},
      {"two window elements on the frame",
       [](AppDescription& app) {
         app.nodes["twin"] = ax_node("AXWindow", {100, 100, 800, 600});
         app.application["windows"] = Json::array({"window", "twin"});
       },
       {"AX_WINDOW_AMBIGUOUS", "Cannot map the exact captured window to one AX window by geometry"}},
      {"no accessibility trust",
       [](AppDescription& app) { app.extra["permissions"] = Json::object({{"accessibility", false}}); },
       {"ACCESSIBILITY_PERMISSION_REQUIRED", "Accessibility permission is not granted to this native host"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppDescription description = wide_window(pid, 1);
    c.change(description);
    ObservedApp app(description);
    EXPECT_EQ(answer_error(app.observe()), c.error);
  }
}

// The application's focused element is a list whose eight selected items never answer: reading the window
// context takes longer than the whole budget.
void focus_hung_selection(AppDescription& app) {
  Json selected = Json::array();
  for (int i = 0; i < 8; ++i) {
    const std::string id = "hung" + std::to_string(i);
    selected.as_array().push_back(Json::object({{"element", id}}));
    app.nodes[id] = ax_node("AXRow", {110, 110, 10, 10}, Json::object({{"delayMs", 600000}}));
  }
  app.nodes["list"] = ax_node("AXList", {110, 400, 100, 100}, Json::object({{"AXSelectedChildren", selected}}));
}

TEST(Observe, UnreadableContextStillObservesButTheSnapshotCannotBeActedOn) {
  AppDescription description = test::sample_editor(test::unique_sim_pid(0));
  focus_hung_selection(description);
  description.application["focused"] = "list";
  // Four times faster: the budget costs a second, and the snapshot's 30 s leave seven and a half seconds of real
  // time to validate it and act on it.
  ObservedApp app(description, 4);

  const Json observation = app.observe();
  const std::string snapshot = member(answer_result(observation), {"snapshot_id"}).as_string();
  EXPECT_EQ(test::observed_elements(observation).size(), 11u);
  const Json validated = app.request("validate_snapshot", Json::object({{"snapshot_id", snapshot}}));
  EXPECT_EQ(member(answer_result(validated), {"valid"}), Json(true));
  const Json act = app.act(snapshot, test::element_id(observation, "save"), Json::object({{"action", "press"}}));
  EXPECT_EQ(answer_error(act),
            (AnswerError{"WINDOW_CONTEXT_CHANGED", "Window document, selection or focus changed after observation"}));
  EXPECT_TRUE(app.log("axAction").empty());
}

TEST(Observe, ContextChangingDuringTheWalkStoresNothing) {
  // The window's children never answer, so the walk takes its whole 4 s budget; 3.9 s after start-up the
  // document changes. Whenever the first context read came before that, the second one comes after it.
  const std::int32_t pid = test::unique_sim_pid(0);
  AppDescription description = wide_window(pid, 40);
  for (int i = 0; i < 40; ++i) description.nodes[leaf_name(i)]["delayMs"] = 600000;
  description.nodes["window"]["AXDocument"] = "file:///Users/me/a.txt";
  const Json change = Json::object({{"setAttribute", Json::object({{"pid", pid},
                                                                  {"node", "window"},
                                                                  {"attribute", "AXDocument"},
                                                                  {"value", "file:///Users/me/b.txt"}})}});
  description.extra["schedule"] = Json::array({Json::object({{"atMs", 3900}, {"do", Json::array({change})}})});
  // In real time: the host must start and begin observing within those 3.9 s, however busy the machine.
  ObservedApp app(description, 1);

  const Json changed = app.observe();
  EXPECT_EQ(answer_error(changed), (AnswerError{"WINDOW_CONTEXT_CHANGED", "Window context changed while observing"}));
  // Nothing was stored and no id was used up: the next observation gets the first id.
  const std::string instance = member(changed, {"service_instance"}).as_string();
  EXPECT_EQ(member(answer_result(app.observe("snapshot")), {"snapshot_id"}), Json(instance + "-1"));
}

TEST(Observe, HungApplicationIsCutOffAtTheBudgetNotWaitedOut) {
  // 256 elements that never answer: every message gives up after 0.2 s, and the walk after 4 s. Waited
  // out, the walk alone would take 256 x 11 messages x 0.2 s.
  const std::int32_t pid = test::unique_sim_pid(0);
  AppDescription description = wide_window(pid, 255);
  for (int i = 0; i < 255; ++i) description.nodes[leaf_name(i)]["delayMs"] = 600000;
  // Five times faster: the budgets cost about 2.5 s, the messages waited out almost a minute.
  const double scale = 5;
  ObservedApp app(description, scale);

  const auto started = std::chrono::steady_clock::now();
  const Json answer = app.observe();
  const auto real = std::chrono::steady_clock::now() - started;
  const Json::Array& elements = test::observed_elements(answer);
  ASSERT_FALSE(elements.empty()) << to_compact_json(answer);
  EXPECT_LT(elements.size(), 256u);
  const Json result = answer_result(answer);
  const Json& reasons = member(result, {"accessibility", "reasons"});
  EXPECT_EQ(reasons.as_array().back(), Json("AX_BUDGET_EXCEEDED"));
  // What a hung element yields: a description without any readable member.
  EXPECT_EQ(member(elements[1], {"role"}), Json(nullptr));
  EXPECT_EQ(member(elements[1], {"bounds"}), Json(nullptr));
  // Two context reads and the walk, 4 s each at most. The bound is half the 281 s the messages would take, so
  // that only waiting them out reaches it, however busy the machine.
  EXPECT_LT(std::chrono::duration<double>(real).count() * scale, 140.0);
}

TEST(Observe, SixtyFourSnapshotsAreHeldAndTheNextObservationIsRefused) {
  // At a fiftieth of real speed the snapshots' 30 s are 25 minutes, longer than the test may run, so none expires
  // while the observations are made, however long they take.
  ObservedApp app(wide_window(test::unique_sim_pid(0), 1), 0.02);
  const Json first = app.observe();
  ASSERT_TRUE(answer_result(first).is_object()) << to_compact_json(first);
  const std::string instance = member(first, {"service_instance"}).as_string();
  for (int i = 2; i <= 64; ++i) ASSERT_EQ(app.snapshot(), instance + "-" + std::to_string(i));
  EXPECT_EQ(answer_error(app.observe()),
            (AnswerError{"SNAPSHOT_LIMIT", "Wait for snapshot expiry before another observation"}));
  const Json oldest = Json::object({{"snapshot_id", instance + "-1"}});
  EXPECT_EQ(member(answer_result(app.request("validate_snapshot", oldest)), {"valid"}), Json(true));
}

TEST(Observe, SnapshotsExpireAndTheNextObservationIsStoredAfterThem) {
  const double scale = 20;
  ObservedApp app(wide_window(test::unique_sim_pid(0), 1), scale);
  const Json first = app.observe();
  ASSERT_TRUE(answer_result(first).is_object()) << to_compact_json(first);
  const std::string instance = member(first, {"service_instance"}).as_string();
  const Json oldest = Json::object({{"snapshot_id", instance + "-1"}});

  // 30 s after it was stored the snapshot expires (1.5 s of real time at this scale); stale is for good once
  // reached, so polling for it cannot miss it.
  while (answer_error(app.request("validate_snapshot", oldest)).code != "STALE_SNAPSHOT") {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The next observation is stored with the next id.
  EXPECT_EQ(app.snapshot(), instance + "-2");
}

}  // namespace
}  // namespace halvix
