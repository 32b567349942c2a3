// clickAt, drag, scroll, menu and layout through the real host: the event sequences the owned process
// receives (and nobody else), foreign windows that block input, menu paths, and window placements that the
// window list and the accessibility frame agree on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/observed_app.hpp"

namespace halvix {
namespace {

using test::answer_error;
using test::answer_result;
using test::AnswerError;
using test::AppDescription;
using test::member;
using test::ObservedApp;

Json parse(const std::string& text) { return *parse_json(text); }

constexpr double kClockScale = 10;
constexpr std::uint32_t kWindow = 7002;

// "Canvas" (owned, in front) has one window at (100, 100) sized 600 x 400 and a menu bar. "Palette" keeps a
// floating panel over its top-right part and an unnamed one over its bottom-left corner (both above the
// ordinary window layer), and an ordinary window in front of the canvas near its middle.
AppDescription canvas(int display_width = 1440) {
  AppDescription app;
  app.pid = test::unique_sim_pid(0);
  app.start = "1717000000000011";
  app.app = Json::object({{"name", "Canvas"}, {"active", true}});
  app.window_id = kWindow;
  app.bounds = {100, 100, 600, 400};
  app.application = Json::object({{"menuBar", "menuBar"}});
  app.nodes = parse(R"({
    "window": {"AXRole": "AXWindow", "AXTitle": "Sketch", "AXDocument": null, "AXModal": false, "AXMinimized": false},
    "menuBar": {"AXRole": "AXMenuBar", "children": ["menuFile"]},
    "menuFile": {"AXRole": "AXMenuBarItem", "AXTitle": "File", "children": ["fileMenu"]},
    "fileMenu": {"AXRole": "AXMenu", "children": ["save", "export", "recent"]},
    "save": {"AXRole": "AXMenuItem", "AXTitle": "Save", "AXEnabled": true,
             "actions": {"AXPress": {"result": 0, "do": [
               {"setAttribute": {"node": "window", "attribute": "AXTitle", "value": "Saved"}}]}}},
    "export": {"AXRole": "AXMenuItem", "AXTitle": "Export", "AXEnabled": false, "actions": {"AXPress": 0},
               "AXChildren": {"error": -25205}},
    "recent": {"AXRole": "AXMenuItem", "AXTitle": "Open Recent", "children": ["recentMenu"]},
    "recentMenu": {"AXRole": "AXMenu", "children": ["first", "busy"]},
    "first": {"AXRole": "AXMenuItem", "AXTitle": "Sketch 1", "actions": {"AXPress": 0}},
    "busy": {"AXRole": "AXMenuItem", "AXTitle": "Sketch 2", "actions": {"AXPress": -25204}}})");
  const std::string palette = std::to_string(test::unique_sim_pid(1));
  app.windows = parse(R"([
    {"id": 8001, "pid": )" +
                      palette + R"(, "layer": 3, "bounds": [500, 100, 200, 100]},
    {"id": 8002, "pid": )" +
                      palette + R"(, "layer": 25, "bounds": [100, 450, 100, 50], "raw": {"kCGWindowOwnerName": null}},
    {"id": 8003, "pid": )" +
                      palette + R"(, "bounds": [300, 300, 50, 50]}])");
  app.extra = parse(R"({
    "displays": [{"id": 1, "bounds": [0, 0, )" +
                    std::to_string(display_width) + R"(, 900], "main": true}],
    "processes": [{"pid": )" +
                    palette + R"(, "start": "1717000000000012",
                   "executable": "/Applications/Palette.app/Contents/MacOS/Palette", "app": {"name": "Palette"}}]})");
  return app;
}


// The canvas window's target as the window list has it now.
Json current_target(ObservedApp& app) {
  const Json answer = app.request("targets");
  for (const Json& entry : member(answer, {"result", "targets"}).as_array()) {
    if (member(entry, {"target", "window_id"}) == Json(kWindow)) return member(entry, {"target"});
  }
  return nullptr;
}

// The window's own element in a fresh observation of where the window is now.
Json window_element(ObservedApp& app) {
  const Json observation = app.request("observe", Json::object({{"target", current_target(app)}}));
  const auto& elements = test::observed_elements(observation);
  return elements.empty() ? Json(nullptr) : elements.front();
}

Json params_with(std::string action, Json params) {
  params["action"] = std::move(action);
  return params;
}

// What the owned process received, one text per event: type, click state, point, and "right" for the right
// button: "moved 0 (100.0,100.0)", "right-down 2 (110.0,120.0) right", "scroll [-3,0,0] (400.0,300.0)".
// Every input must have gone to the owned pid alone, without modifier flags.
std::vector<std::string> received(const ObservedApp& app) {
  std::vector<std::string> events;
  for (const Json& input : app.log("input")) {
    EXPECT_EQ(member(input, {"target"}), Json("pid"));
    EXPECT_EQ(member(input, {"pid"}), Json(app.description().pid));
    EXPECT_EQ(member(input, {"flags"}), Json(0));
    const std::string at =
        "(" + to_compact_json(member(input, {"x"})) + "," + to_compact_json(member(input, {"y"})) + ")";
    if (member(input, {"event"}) == Json("scroll")) {
      EXPECT_EQ(member(input, {"unit"}), Json("line"));
      EXPECT_EQ(member(input, {"wheelCount"}), Json(2));
      events.push_back("scroll " + to_compact_json(member(input, {"wheels"})) + " " + at);
      continue;
    }
    static const char* const kTypes[] = {"", "down", "up", "right-down", "right-up", "moved", "dragged"};
    const auto type = member(input, {"type"}).as_unsigned();
    const std::string button = member(input, {"button"}) == Json(1) ? " right" : "";
    events.push_back(std::string(kTypes[type]) + " " + std::to_string(member(input, {"clickState"}).as_unsigned()) +
                     " " + at + button);
  }
  return events;
}

TEST(PointerActions, ClicksArriveAsTheirEventSequence) {
  struct Case {
    Json params;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {Json::object({{"x", 0}, {"y", 0}}), {"moved 0 (100.0,100.0)", "down 1 (100.0,100.0)", "up 1 (100.0,100.0)"}},
      {Json::object({{"x", -0.0}, {"y", 10.5}, {"button", 1}}),
       {"moved 0 (100.0,110.5)", "down 1 (100.0,110.5)", "up 1 (100.0,110.5)"}},
      {Json::object({{"x", 10}, {"y", 20}, {"clicks", 2}}),
       {"moved 0 (110.0,120.0)", "down 1 (110.0,120.0)", "up 1 (110.0,120.0)", "down 2 (110.0,120.0)",
        "up 2 (110.0,120.0)"}},
      {Json::object({{"x", 10}, {"y", 20}, {"clicks", 3}, {"button", "right"}}),
       {"moved 0 (110.0,120.0) right", "right-down 1 (110.0,120.0) right", "right-up 1 (110.0,120.0) right",
        "right-down 2 (110.0,120.0) right", "right-up 2 (110.0,120.0) right", "right-down 3 (110.0,120.0) right",
        "right-up 3 (110.0,120.0) right"}},
      // Counts that are not a small integer mean one click.
      {Json::object({{"x", 10}, {"y", 20}, {"clicks", 2.0}}),
       {"moved 0 (110.0,120.0)", "down 1 (110.0,120.0)", "up 1 (110.0,120.0)"}},
      {Json::object({{"x", 10}, {"y", 20}, {"clicks", std::uint64_t{1} << 63}}),
       {"moved 0 (110.0,120.0)", "down 1 (110.0,120.0)", "up 1 (110.0,120.0)"}},
      {Json::object({{"x", 10}, {"y", 20}, {"clicks", test::integer_written_as("18446744073709551616")}}),
       {"moved 0 (110.0,120.0)", "down 1 (110.0,120.0)", "up 1 (110.0,120.0)"}},
      {Json::object({{"x", 10}, {"y", 20}, {"clicks", "2"}}),
       {"moved 0 (110.0,120.0)", "down 1 (110.0,120.0)", "up 1 (110.0,120.0)"}},
      // Under the ordinary window in front: not blocking, so it is clicked.
      {Json::object({{"x", 210}, {"y", 210}}), {"moved 0 (310.0,310.0)", "down 1 (310.0,310.0)", "up 1 (310.0,310.0)"}},
      // Just left of the floating panel.
      {Json::object({{"x", 399.5}, {"y", 0}}), {"moved 0 (499.5,100.0)", "down 1 (499.5,100.0)", "up 1 (499.5,100.0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_compact_json(c.params));
    ObservedApp app(canvas(), kClockScale);
    const Json answer = app.act_fresh("e0", params_with("clickAt", c.params));
    const Json& result = member(answer, {"result"});
    ASSERT_TRUE(result.is_object()) << to_compact_json(answer);
    EXPECT_EQ(member(result, {"nativeCode"}), Json(0));
    EXPECT_EQ(member(result, {"deliveryAccepted"}), Json(true));
    EXPECT_EQ(member(result, {"confirmed"}), Json(false));
    EXPECT_EQ(member(result, {"via"}), Json(nullptr));
    EXPECT_EQ(received(app), c.events);
  }
}

TEST(PointerActions, DragAndScrollArriveAsTheirEventSequences) {
  struct Case {
    Json params;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {params_with("drag", Json::object({{"x", 10}, {"y", 10}, {"x2", 110}, {"y2", 10}})),
       {"moved 0 (110.0,110.0)", "down 1 (110.0,110.0)", "dragged 1 (120.0,110.0)", "dragged 1 (130.0,110.0)",
        "dragged 1 (140.0,110.0)", "dragged 1 (150.0,110.0)", "dragged 1 (160.0,110.0)", "dragged 1 (170.0,110.0)",
        "dragged 1 (180.0,110.0)", "dragged 1 (190.0,110.0)", "dragged 1 (200.0,110.0)", "dragged 1 (210.0,110.0)",
        "up 1 (210.0,110.0)"}},
      {params_with("scroll", Json::object({{"dy", 3}})), {"moved 0 (400.0,300.0)", "scroll [-3,0,0] (400.0,300.0)"}},
      {params_with("scroll", Json::object({{"dx", -2}, {"dy", nullptr}, {"x", 5}, {"y", 5}})),
       {"moved 0 (105.0,105.0)", "scroll [0,2,0] (105.0,105.0)"}},
      {params_with("scroll", Json::object({{"dx", 50}, {"dy", -50}})),
       {"moved 0 (400.0,300.0)", "scroll [50,-50,0] (400.0,300.0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_compact_json(c.params));
    ObservedApp app(canvas(), kClockScale);
    const Json answer = app.act_fresh("e0", c.params);
    ASSERT_EQ(member(answer, {"result", "deliveryAccepted"}), Json(true)) << to_compact_json(answer);
    EXPECT_EQ(received(app), c.events);
  }
}

TEST(PointerActions, RefusedBeforeAnyEventIsSent) {
  const std::string outside =
      "Coordinates must lie inside the observed window; they are relative to its top-left corner";
  const std::string covered = ") covers the input point; observe overlays and ask the user to handle it";
  struct Case {
    std::string action;
    Json params;
    AnswerError error;
  };
  const std::vector<Case> cases = {
      {"clickAt", Json::object({{"x", 600}, {"y", 0}}), {"COORDINATE_OUTSIDE_WINDOW", outside}},
      {"clickAt", Json::object({{"x", 0}, {"y", 400}}), {"COORDINATE_OUTSIDE_WINDOW", outside}},
      {"clickAt", Json::object({{"x", -1}, {"y", 0}}), {"COORDINATE_OUTSIDE_WINDOW", outside}},
      {"clickAt", Json::object({{"x", "10"}, {"y", 0}}), {"INVALID_ARGUMENT", "x and y are required"}},
      {"clickAt", Json::object({{"x", 10}}), {"INVALID_ARGUMENT", "x and y are required"}},
      {"clickAt", Json::object({{"x", 1}, {"y", 1}, {"clicks", 0}}), {"INVALID_ARGUMENT", "clicks must be 1 to 3"}},
      {"clickAt", Json::object({{"x", 1}, {"y", 1}, {"clicks", 4}}), {"INVALID_ARGUMENT", "clicks must be 1 to 3"}},
      {"clickAt", Json::object({{"x", 1}, {"y", 1}, {"clicks", -1}}), {"INVALID_ARGUMENT", "clicks must be 1 to 3"}},
      {"clickAt",
       Json::object({{"x", 1}, {"y", 1}, {"clicks", test::integer_written_as("-0")}}),
       {"INVALID_ARGUMENT", "clicks must be 1 to 3"}},
      {"clickAt",
       Json::object({{"x", 1}, {"y", 1}, {"clicks", test::integer_written_as("-18446744073709551617")}}),
       {"INVALID_ARGUMENT", "clicks must be 1 to 3"}},
      {"clickAt",
       Json::object({{"x", 1}, {"y", 1}, {"button", "middle"}}),
       {"INVALID_ARGUMENT", "button must be left or right"}},
      {"clickAt",
       Json::object({{"x", 450}, {"y", 50}}),
       {"FOREIGN_OVERLAY_COVERS_TARGET", "Another process window (Palette" + covered}},
      {"clickAt",
       Json::object({{"x", 50}, {"y", 375}}),
       {"FOREIGN_OVERLAY_COVERS_TARGET", "Another process window (unknown" + covered}},
      {"drag", Json::object({{"x", 1}, {"y", 1}, {"x2", 5}}), {"INVALID_ARGUMENT", "x2 and y2 are required"}},
      {"drag", Json::object({{"x", 1}, {"y", 1}, {"x2", 600}, {"y2", 5}}), {"COORDINATE_OUTSIDE_WINDOW", outside}},
      {"drag",
       Json::object({{"x", 10}, {"y", 10}, {"x2", 450}, {"y2", 50}}),
       {"FOREIGN_OVERLAY_COVERS_TARGET", "Another process window (Palette" + covered}},
      {"scroll", Json::object({{"dx", 51}}), {"INVALID_ARGUMENT", "dx must be an integer from -50 to 50"}},
      {"scroll", Json::object({{"dx", 1.5}}), {"INVALID_ARGUMENT", "dx must be an integer from -50 to 50"}},
      {"scroll", Json::object({{"dx", 1}, {"dy", "3"}}), {"INVALID_ARGUMENT", "dy must be an integer from -50 to 50"}},
      {"scroll", Json::object({{"dy", -51}}), {"INVALID_ARGUMENT", "dy must be an integer from -50 to 50"}},
      {"scroll",
       Json::object({{"dy", test::integer_written_as("18446744073709551616")}}),
       {"INVALID_ARGUMENT", "dy must be an integer from -50 to 50"}},
      {"scroll", Json::object(), {"INVALID_ARGUMENT", "scroll requires a non-zero dx or dy"}},
      {"scroll",
       Json::object({{"dx", 0}, {"dy", nullptr}}),
       {"INVALID_ARGUMENT", "scroll requires a non-zero dx or dy"}},
      {"scroll", Json::object({{"dy", 1}, {"x", 5}}), {"INVALID_ARGUMENT", "x and y are required"}},
      {"scroll",
       Json::object({{"dy", 1}, {"x", 450}, {"y", 50}}),
       {"FOREIGN_OVERLAY_COVERS_TARGET", "Another process window (Palette" + covered}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " " + to_compact_json(c.params));
    ObservedApp app(canvas(), kClockScale);
    EXPECT_EQ(answer_error(app.act_fresh("e0", params_with(c.action, c.params))), c.error);
    EXPECT_TRUE(app.log("input").empty());
  }
}

// A button that went down and whose release could not be made is let go, and further input waits.
TEST(PointerActions, PartlyPostedClickIsReleasedAndBlocksFurtherInput) {
  AppDescription description = canvas();
  description.extra["faults"] = parse(R"({"eventCreation": {"mouse": [3]}})");
  ObservedApp app(description, kClockScale);
  const Json answer = app.act_fresh("e0", params_with("clickAt", Json::object({{"x", 10}, {"y", 20}})));
  EXPECT_EQ(answer_error(answer), (AnswerError{"NATIVE_POINTER_FAILED", "Cannot create mouse event"}));
  EXPECT_EQ(received(app),
            (std::vector<std::string>{"moved 0 (110.0,120.0)", "down 1 (110.0,120.0)", "up 0 (110.0,120.0)"}));
  const Json next = app.act_fresh("e0", params_with("clickAt", Json::object({{"x", 10}, {"y", 20}})));
  EXPECT_EQ(answer_error(next).code, "EXECUTION_UNCONFIRMED");
}

TEST(MenuAction, PressesTheItemAtTheEndOfThePath) {
  struct Case {
    Json path;
    std::string pressed;
    std::int64_t native_code;
  };
  const std::vector<Case> cases = {
      {Json::array({"File", "Save"}), "save", 0},
      {Json::array({"File", "Open Recent", "Sketch 1"}), "first", 0},
      {Json::array({"File", "Open Recent", "Sketch 2"}), "busy", -25204},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_compact_json(c.path));
    ObservedApp app(canvas(), kClockScale);
    const Json answer = app.act_fresh("e0", params_with("menu", Json::object({{"path", c.path}})));
    EXPECT_EQ(member(answer, {"result", "nativeCode"}), Json(c.native_code)) << to_compact_json(answer);
    EXPECT_EQ(member(answer, {"result", "deliveryAccepted"}), Json(c.native_code == 0));
    const std::vector<Json> presses = app.log("axAction");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(member(presses[0], {"node"}), Json(c.pressed));
    EXPECT_EQ(member(presses[0], {"action"}), Json("AXPress"));
    EXPECT_TRUE(app.log("input").empty());
  }
  // The pressed item's reaction is visible to the next observation.
  ObservedApp app(canvas(), kClockScale);
  app.act_fresh("e0", params_with("menu", Json::object({{"path", Json::array({"File", "Save"})}})));
  EXPECT_EQ(member(window_element(app), {"title"}), Json("Saved"));
}

TEST(MenuAction, RefusedPathsPressNothing) {
  const AnswerError quit{"ACTION_UNSUPPORTED",
                         "Quit and force-quit menu items are not allowed through background input"};
  const AnswerError ending{"ACTION_UNSUPPORTED",
                           "Restart, shut-down and log-out menu items are not allowed through background input"};
  const AnswerError malformed{"INVALID_ARGUMENT", "path must be 1 to 6 non-empty menu titles"};
  struct Case {
    Json path;
    AnswerError error;
  };
  const std::vector<Case> cases = {
      {Json::array({"Canvas", "Quit Canvas"}), quit},
      {Json::array({"Apple", "  Force Quit…"}), quit},
      {Json::array({"Canvas", "Quitter"}), quit},
      {Json::array({"Canvas", "\u3000退出 Canvas"}), quit},
      {Json::array({"Apple", "强制退出…"}), quit},
      {Json::array({"Apple", "Restart…"}), ending},
      {Json::array({"Apple", "Shut Down…"}), ending},
      {Json::array({"Apple", " Log Out Alice…"}), ending},
      {Json::array({"Apple", "重新启动…"}), ending},
      {Json::array({"Apple", "关机…"}), ending},
      {Json::array({"Apple", "退出登录“Alice”…"}), quit},
      {Json::array({"File", "file"}), {"MENU_ITEM_NOT_FOUND", "No menu item titled file"}},
      {Json::array({"file", "Save"}), {"MENU_ITEM_NOT_FOUND", "No menu item titled file"}},
      {Json::array({"File", "Save", "Now"}), {"MENU_ITEM_NOT_FOUND", "Save has no submenu"}},
      {Json::array({"File", "Export"}), {"ACTION_UNSUPPORTED", "Menu item is disabled"}},
      {Json::array({"File", "Export", "PNG"}), {"AX_ATTRIBUTE_UNAVAILABLE", "AXChildren: -25205"}},
      {Json::array(), malformed},
      {Json::array({"a", "b", "c", "d", "e", "f", "g"}), malformed},
      {Json::array({"File", ""}), malformed},
      {Json::array({"File", std::string(129, 's')}), malformed},
      {Json::array({"File", 1}), malformed},
      {Json("File"), malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_compact_json(c.path));
    ObservedApp app(canvas(), kClockScale);
    EXPECT_EQ(answer_error(app.act_fresh("e0", params_with("menu", Json::object({{"path", c.path}})))), c.error);
    EXPECT_TRUE(app.log("axAction").empty());
  }
}

TEST(MenuAction, AnApplicationWithoutAMenuBarElement) {
  AppDescription description = canvas();
  description.application = Json::object({{"AXMenuBar", "none"}});
  ObservedApp app(description, kClockScale);
  const Json answer = app.act_fresh("e0", params_with("menu", Json::object({{"path", Json::array({"File"})}})));
  EXPECT_EQ(answer_error(answer), (AnswerError{"MENU_UNAVAILABLE", "The App exposes no accessible menu bar"}));
}

TEST(LayoutAction, MovesAndSizesTheWindowWhereBothListsAgree) {
  struct Case {
    std::string placement;
    int display_width;
    Json bounds;
  };
  const std::vector<Case> cases = {
      {"left-half", 1440, Json::array({0.0, 38.0, 720.0, 862.0})},
      {"right-half", 1440, Json::array({720.0, 38.0, 720.0, 862.0})},
      {"right-half", 1441, Json::array({720.0, 38.0, 721.0, 862.0})},
      {"full", 1440, Json::array({0.0, 38.0, 1440.0, 862.0})},
      {"center", 1440, Json::array({216.0, 124.2, 1007.9999999999999, 689.6})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement + " on " + std::to_string(c.display_width));
    ObservedApp app(canvas(c.display_width), kClockScale);
    const Json answer = app.act_fresh("e0", params_with("layout", Json::object({{"placement", c.placement}})));
    EXPECT_EQ(member(answer, {"result", "nativeCode"}), Json(0)) << to_compact_json(answer);
    EXPECT_EQ(member(answer, {"result", "deliveryAccepted"}), Json(true));
    EXPECT_EQ(member(current_target(app), {"bounds"}), c.bounds);
    EXPECT_EQ(member(window_element(app), {"bounds"}), c.bounds);
  }
}

TEST(LayoutAction, RefusalsLeaveTheWindowWhereItWas) {
  const Json unchanged = Json::array({100.0, 100.0, 600.0, 400.0});
  struct Case {
    Json params;
    Json window_errors;  // the window element's "setErrors"
    AnswerError error;   // empty: answered with a native code
    std::int64_t native_code = 0;
  };
  const std::vector<Case> cases = {
      {Json::object(), nullptr, {"INVALID_ARGUMENT", "layout requires a placement"}},
      {Json::object({{"placement", 1}}), nullptr, {"INVALID_ARGUMENT", "layout requires a placement"}},
      {Json::object({{"placement", "top-half"}}),
       nullptr,
       {"INVALID_ARGUMENT", "placement must be left-half, right-half, center or full"}},
      {Json::object({{"placement", "full"}}), Json::object({{"AXSize", -25200}}), {}, -25200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_compact_json(c.params));
    AppDescription description = canvas();
    if (!c.window_errors.is_null()) description.nodes["window"]["setErrors"] = c.window_errors;
    ObservedApp app(description, kClockScale);
    const Json answer = app.act_fresh("e0", params_with("layout", c.params));
    EXPECT_EQ(answer_error(answer), c.error);
    if (c.error.code.empty()) {
      EXPECT_EQ(member(answer, {"result", "nativeCode"}), Json(c.native_code));
      EXPECT_EQ(member(answer, {"result", "deliveryAccepted"}), Json(false));
    }
    EXPECT_EQ(member(current_target(app), {"bounds"}), unchanged);
  }
}

}  // namespace
}  // namespace halvix
