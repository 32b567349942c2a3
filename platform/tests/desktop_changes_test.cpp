#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "support/manual_desktop.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using plat::sim::Desktop;


TEST(Permissions, PromptsShowOnlyWhenMissingAndMayGrant) {
  struct Case {
    const char* permission;
    const char* description;
    bool result;
    int prompts;
    bool granted_after;
  } cases[] = {
      {"accessibility", R"({"accessibility": true})", true, 0, true},
      {"accessibility", R"({"accessibility": false})", false, 1, false},
      {"accessibility", R"({"accessibility": {"granted": false, "onPrompt": "grant"}})", true, 1, true},
      {"screenCapture", R"({"screenCapture": true})", true, 0, true},
      {"screenCapture", R"({"screenCapture": {"granted": false, "onPrompt": "ignore"}})", false, 1, false},
      {"screenCapture", R"({"screenCapture": {"granted": false, "onPrompt": "grant"}})", true, 1, true},
  };
  for (const auto& c : cases) {
    ManualDesktop sim(std::string(R"({"permissions": )") + c.description + "}");
    auto& permissions = sim.desktop->permissions();
    bool accessibility = std::string(c.permission) == "accessibility";
    bool result = accessibility ? permissions.accessibility_trusted_with_prompt() : permissions.screen_capture_request();
    EXPECT_EQ(result, c.result) << c.description;
    EXPECT_EQ(sim.desktop->prompt_count(c.permission), c.prompts) << c.description;
    EXPECT_EQ(accessibility ? permissions.accessibility_trusted() : permissions.screen_capture_preflight(), c.granted_after)
        << c.description;
    EXPECT_EQ(sim.log("prompt").size(), static_cast<std::size_t>(c.prompts)) << c.description;
  }
}

TEST(Schedule, TimedChangesApplyLazilyInTimeOrder) {
  ManualDesktop sim(R"({
    "permissions": {"screenCapture": true},
    "schedule": [
      {"atMs": 300, "do": [{"display": {"id": 1, "bounds": [0, 0, 2560, 1440]}}]},
      {"atMs": 100, "do": [{"revoke": "screenCapture"}]},
      {"atMs": 200, "do": [{"display": {"id": 1, "active": false}}]}
    ]})");
  auto& displays = sim.desktop->displays();
  auto& permissions = sim.desktop->permissions();
  EXPECT_TRUE(permissions.screen_capture_preflight());
  sim.clock->advance(100ms);
  EXPECT_FALSE(permissions.screen_capture_preflight());
  EXPECT_TRUE(displays.is_active(1));
  sim.clock->advance(150ms);
  EXPECT_FALSE(displays.is_active(1));
  EXPECT_EQ(displays.bounds(1), (plat::Rect{0, 0, 1440, 900}));
  sim.clock->advance(50ms);
  EXPECT_EQ(displays.bounds(1), (plat::Rect{0, 0, 2560, 1440}));
  auto changes = sim.log("display");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["t"], 250.0) << "logged at the virtual time of the call that applied it";
}

TEST(Displays, ScreensListTheMainDisplayFirstWithVisibleFramesWithoutMenuBarAndDock) {
  ManualDesktop sim(R"({"displays": [
      {"id": 2, "bounds": [1440, 0, 1920, 1080]},
      {"id": 3, "bounds": [-800, 0, 800, 600], "online": false},
      {"id": 1, "bounds": [0, 0, 1440, 900], "main": true, "visibleInsets": {"top": 25, "bottom": 70, "left": 5}}]})");
  using plat::Rect;
  using plat::Screen;
  EXPECT_EQ(sim.desktop->screens(),
            (std::vector<Screen>{{1, Rect{0, 0, 1440, 900}, Rect{5, 25, 1435, 805}},
                                 {2, Rect{1440, 0, 1920, 1080}, Rect{1440, 25, 1920, 1055}}}))
      << "main first with its insets, a menu bar by default, offline left out";

  // A new resolution keeps the insets; the Dock hiding takes its inset away.
  sim.desktop->apply(R"({"display": {"id": 1, "bounds": [0, 0, 1280, 800]}})");
  EXPECT_EQ(sim.desktop->screens().front().visible_frame, (Rect{5, 25, 1275, 705}));
  sim.desktop->apply(R"({"display": {"id": 1, "visibleInsets": {"top": 25}}})");
  EXPECT_EQ(sim.desktop->screens().front().visible_frame, (Rect{0, 25, 1280, 775}));
  sim.desktop->apply(R"({"display": {"id": 2, "online": false}})");
  EXPECT_EQ(sim.desktop->screens().size(), 1u);
}

TEST(Workspace, ActivationFollowsTheApplicationsBehaviour) {
  ManualDesktop sim(R"({"processes": [
      {"pid": 4194600, "executable": "/a", "app": {"name": "Front", "active": true}},
      {"pid": 4194601, "executable": "/b", "app": {"name": "Slow", "activation": {"delayMs": 300}}},
      {"pid": 4194602, "executable": "/c", "app": {"name": "Refuses", "activation": {"accept": false}}},
      {"pid": 4194603, "executable": "/d", "app": {"name": "Ignores", "activation": {"takesEffect": false}}},
      {"pid": 4194604, "executable": "/e", "app": {"name": "Hidden", "hidden": true, "unhideResult": false}},
      {"pid": 4194605, "executable": "/f"}]})");
  auto& workspace = sim.desktop->workspace();
  EXPECT_EQ(workspace.frontmost_application_pid(), 4194600);
  EXPECT_TRUE(workspace.activate(4194601, 3));
  EXPECT_FALSE(workspace.is_active(4194601));
  sim.clock->advance(299ms);
  EXPECT_TRUE(workspace.is_active(4194600));
  sim.clock->advance(1ms);
  EXPECT_TRUE(workspace.is_active(4194601));
  EXPECT_FALSE(workspace.is_active(4194600));

  EXPECT_FALSE(workspace.activate(4194602, 3));
  EXPECT_TRUE(workspace.activate(4194603, 3));
  sim.clock->advance(1s);
  EXPECT_EQ(workspace.frontmost_application_pid(), 4194601);

  EXPECT_TRUE(workspace.is_hidden(4194604));
  EXPECT_FALSE(workspace.unhide(4194604));
  EXPECT_TRUE(workspace.is_hidden(4194604));

  // A process without an application behaves like a message to nothing.
  EXPECT_FALSE(workspace.has_running_application(4194605));
  EXPECT_FALSE(workspace.activate(4194605, 3));
  EXPECT_EQ(workspace.bundle_identifier(4194605), std::nullopt);

  auto activations = sim.log("activate");
  ASSERT_EQ(activations.size(), 3u);
  EXPECT_EQ(activations[0]["pid"], 4194601);
  EXPECT_EQ(activations[0]["options"], 3);
  EXPECT_EQ(activations[1]["accepted"], false);
}

TEST(Workspace, TerminationOutcomes) {
  ManualDesktop sim(R"({"processes": [
      {"pid": 4194700, "start": "1700000000000001", "executable": "/a", "app": {"name": "Quits", "active": true}},
      {"pid": 4194701, "start": "1700000000000002", "executable": "/b", "app": {"name": "Stays", "termination": {"quitAfterMs": null}}},
      {"pid": 4194702, "start": "1700000000000003", "executable": "/c", "app": {"name": "Refuses", "termination": {"accept": false}}},
      {"pid": 4194703, "start": "1700000000000004", "executable": "/d", "app": {"name": "Zombie", "termination": {"quitAfterMs": 0, "outcome": "zombie"}}},
      {"pid": 4194704, "start": "1700000000000005", "executable": "/e", "app": {"name": "Reused", "termination": {"quitAfterMs": 50, "outcome": "reusePid"}}}]})");
  auto& workspace = sim.desktop->workspace();
  auto& table = sim.desktop->processes();
  for (int pid : {4194700, 4194701, 4194703, 4194704}) EXPECT_TRUE(workspace.terminate(pid)) << pid;
  EXPECT_FALSE(workspace.terminate(4194702));

  EXPECT_EQ(table.signal_probe(4194703), ESRCH) << "quitAfterMs 0 ends at once, as a zombie";
  EXPECT_EQ(table.signal_probe(4194700), 0);
  sim.clock->advance(60ms);
  EXPECT_EQ(table.start_time(4194700)->token(), "1700000000000001");
  ASSERT_TRUE(table.start_time(4194704));
  EXPECT_NE(table.start_time(4194704)->token(), "1700000000000005");
  EXPECT_FALSE(workspace.has_running_application(4194704));
  sim.clock->advance(40ms);
  EXPECT_EQ(table.signal_probe(4194700), ESRCH);
  EXPECT_EQ(workspace.frontmost_application_pid(), std::nullopt);
  sim.clock->advance(1h);
  EXPECT_EQ(table.signal_probe(4194701), 0);
  EXPECT_EQ(table.signal_probe(4194702), 0);
}

TEST(Workspace, RulesFireOnAcceptedActivationAndTerminationRequests) {
  ManualDesktop sim(R"({
    "processes": [
      {"pid": 4194800, "executable": "/a", "app": {"name": "Takes"}},
      {"pid": 4194801, "executable": "/b", "app": {"name": "Refuses", "activation": {"accept": false},
                                                   "termination": {"accept": false}}}],
    "rules": [
      {"on": {"activate": 4194800}, "do": [{"revoke": "screenCapture"}]},
      {"on": {"activate": 4194801}, "do": [{"revoke": "accessibility"}]},
      {"on": {"terminate": 0}, "do": [{"grant": "screenCapture"}]}]})");
  auto& workspace = sim.desktop->workspace();
  auto& permissions = sim.desktop->permissions();
  EXPECT_FALSE(workspace.activate(4194801, 3));
  EXPECT_FALSE(workspace.terminate(4194801));
  EXPECT_TRUE(permissions.accessibility_trusted()) << "a refused request fires nothing";
  EXPECT_TRUE(permissions.screen_capture_preflight());
  EXPECT_TRUE(workspace.activate(4194800, 3));
  EXPECT_FALSE(permissions.screen_capture_preflight());
  EXPECT_TRUE(workspace.terminate(4194800));
  EXPECT_TRUE(permissions.screen_capture_preflight());
}

TEST(EventLog, FileReceivesTheSameLinesWithVirtualTime) {
  const halvix::test::TempDir scratch;
  const std::string path = scratch.path("desktop-changes-log.jsonl");
  ManualDesktop sim(R"({"permissions": {"accessibility": false}})", path);
  sim.clock->advance(1500ms);
  sim.desktop->permissions().accessibility_trusted_with_prompt();
  sim.desktop->apply(R"({"grant": "accessibility"})");
  EXPECT_TRUE(sim.desktop->permissions().accessibility_trusted());
  EXPECT_THROW(sim.desktop->apply(R"({"grant": "camera"})"), plat::sim::DescriptionError);

  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  EXPECT_EQ(lines, sim.desktop->event_log());
  ASSERT_EQ(lines.size(), 2u);
  auto prompt = json::parse(lines[0]);
  EXPECT_EQ(prompt["kind"], "prompt");
  EXPECT_EQ(prompt["t"], 1500.0);
  EXPECT_EQ(prompt["host"], getpid());
  EXPECT_EQ(json::parse(lines[1])["kind"], "permission");
}

}  // namespace

namespace {

TEST(Rules, FireOnTheirTriggers) {
  ManualDesktop sim(R"({
    "processes": [{"pid": 4195200, "executable": "/a", "app": {"name": "A", "acceptsBackgroundKeys": true}},
                  {"pid": 4195201, "executable": "/b", "app": {"name": "B", "active": true}}],
    "ax": {"4195200": {"application": {"focused": "f"},
                       "nodes": {"f": {"AXRole": "AXTextField", "AXValue": "", "settable": ["AXValue"]},
                                 "label": {"AXRole": "AXStaticText", "AXValue": "idle"}}}},
    "rules": [
      {"on": {"activate": 4195200},
       "do": [{"launch": {"process": {"pid": 4195202, "executable": "/c", "app": {"name": "Intruder"}}, "takesFront": true}}]},
      {"on": {"key": {"pid": 4195200, "keycode": 36}}, "do": [{"setAttribute": {"node": "label", "attribute": "AXValue", "value": "entered"}}], "once": true},
      {"on": {"set": {"node": "f", "attribute": "AXValue"}}, "do": [{"revoke": "screenCapture"}]}
    ]})");
  auto& workspace = sim.desktop->workspace();
  sim.clock->advance(2s);
  EXPECT_TRUE(workspace.activate(4195200, 3));
  EXPECT_EQ(workspace.frontmost_application_pid(), 4195202) << "the rule ran after the activation";
  auto start = sim.desktop->processes().start_time(4195202);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->seconds, 1'700'000'002) << "launched now on the manual clock";
  EXPECT_EQ(sim.log("launch").size(), 1u);
  sim.desktop->apply(R"({"launch": {"process": {"pid": 4195203, "executable": "/d", "startedMsAgo": 1500}}})");
  EXPECT_EQ(sim.desktop->processes().start_time(4195203)->token(), "1700000000500000")
      << "started 1.5 s before the launch";

  auto& events = sim.desktop->events();
  auto label = [&] {
    return *sim.desktop->accessibility().copy_attribute(plat::AxElement{4195200, "label"}, "AXValue").value->string();
  };
  events.post_to_pid(4195200, *events.create_keyboard_event(0, true));
  EXPECT_EQ(label(), "idle");
  events.post_to_pid(4195200, *events.create_keyboard_event(36, true));
  EXPECT_EQ(label(), "entered");

  EXPECT_TRUE(sim.desktop->permissions().screen_capture_preflight());
  sim.desktop->accessibility().set_attribute(plat::AxElement{4195200, "f"}, "AXValue", plat::AxValue{std::string("x")});
  EXPECT_FALSE(sim.desktop->permissions().screen_capture_preflight());
}

// Another process (a test driving a launcher) changes this desktop by making a file: the first call after it
// appeared runs the rule, and only once.
TEST(Rules, ARuleOnAFileFiresOnceAtTheFirstCallAfterItAppeared) {
  const halvix::test::TempDir scratch;
  const std::string go = scratch.path("go");
  ManualDesktop sim(R"({"permissions": {"accessibility": false},
                        "rules": [{"on": {"file": ")" + go + R"("}, "do": [{"grant": "accessibility"}]}]})");
  auto& permissions = sim.desktop->permissions();
  EXPECT_FALSE(permissions.accessibility_trusted());
  std::ofstream(go) << "";
  EXPECT_TRUE(permissions.accessibility_trusted());
  sim.desktop->apply(R"({"revoke": "accessibility"})");
  EXPECT_FALSE(permissions.accessibility_trusted()) << "the file is still there, but the rule has fired";
  EXPECT_EQ(sim.log("permission").size(), 2u);
}

}  // namespace
