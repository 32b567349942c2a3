#include <gtest/gtest.h>

#include "support/manual_desktop.hpp"

namespace {

using plat::CfValue;
using plat::WindowListOption;
namespace key = plat::window_key;

const char* kDesktop = R"({
  "permissions": {"screenCapture": true},
  "processes": [
    {"pid": 4194800, "executable": "/Applications/Editor.app/Contents/MacOS/Editor", "app": {"name": "Editor"}},
    {"pid": 4194801, "executable": "/usr/libexec/helper"},
    {"pid": 4194802, "executable": "/Applications/Hidden.app/Contents/MacOS/Hidden", "app": {"name": "Hidden", "hidden": true}}
  ],
  "windows": [
    {"id": 30, "pid": 4194801, "layer": 25, "bounds": [0, 0, 40, 40], "alpha": 0.5},
    {"id": 10, "pid": 4194800, "bounds": [100, 100, 800, 600], "title": "Draft"},
    {"rawEntry": "not a dictionary"},
    {"id": 11, "pid": 4194800, "bounds": [120, 120, 300, 200], "onScreen": false, "ownerName": "Renamed"},
    {"id": 12, "pid": 4194802, "bounds": [0, 0, 500, 500], "title": "Secret plans"},
    {"id": 13, "pid": 4194800, "bounds": [1, 2, 3, 4], "raw": {"kCGWindowBounds": null, "kCGWindowLayer": "zero", "extra": [1, true]}}
  ]})";

std::vector<double> numbers(const std::vector<CfValue>& list, const char* member) {
  std::vector<double> result;
  for (const auto& entry : list) {
    auto* value = entry.find(member);
    result.push_back(value && value->number() ? *value->number() : -1);
  }
  return result;
}

TEST(WindowList, DictionariesCarryTheWindowServerKeys) {
  ManualDesktop sim(kDesktop);
  auto list = *sim.desktop->window_server().copy_window_list(WindowListOption::all);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(numbers(list, key::kNumber), (std::vector<double>{30, 10, -1, 11, 12, 13})) << "front to back";
  EXPECT_EQ(list[2], CfValue{std::string("not a dictionary")});

  const auto& draft = list[1];
  EXPECT_EQ(*draft.find(key::kOwnerPid)->number(), 4194800);
  EXPECT_EQ(*draft.find(key::kLayer)->number(), 0);
  EXPECT_EQ(*draft.find(key::kOwnerName)->string(), "Editor");
  EXPECT_EQ(*draft.find(key::kName)->string(), "Draft");
  EXPECT_EQ(*draft.find(key::kIsOnscreen)->boolean(), true);
  EXPECT_EQ(*draft.find(key::kAlpha)->number(), 1.0);
  auto* bounds = draft.find(key::kBounds);
  EXPECT_EQ(*bounds->find("X")->number(), 100);
  EXPECT_EQ(*bounds->find("Y")->number(), 100);
  EXPECT_EQ(*bounds->find("Width")->number(), 800);
  EXPECT_EQ(*bounds->find("Height")->number(), 600);

  EXPECT_EQ(*list[0].find(key::kOwnerName)->string(), "helper") << "without an application: the executable's name";
  EXPECT_EQ(*list[3].find(key::kOwnerName)->string(), "Renamed");
  EXPECT_EQ(*list[3].find(key::kIsOnscreen)->boolean(), false);
  EXPECT_EQ(*list[4].find(key::kIsOnscreen)->boolean(), false) << "windows of hidden applications are off screen";
  EXPECT_EQ(list[5].find(key::kBounds), nullptr);
  EXPECT_EQ(*list[5].find(key::kLayer)->string(), "zero");
  EXPECT_TRUE(list[5].find("extra")->array());
}

TEST(WindowList, TitlesNeedScreenRecording) {
  ManualDesktop sim(kDesktop);
  sim.desktop->apply(R"({"revoke": "screenCapture"})");
  auto list = *sim.desktop->window_server().copy_window_list(WindowListOption::all);
  for (const auto& entry : list) EXPECT_EQ(entry.find(key::kName), nullptr);
}

TEST(WindowList, OnScreenAndAboveWindowOptions) {
  ManualDesktop sim(kDesktop);
  auto& server = sim.desktop->window_server();
  EXPECT_EQ(numbers(*server.copy_window_list(WindowListOption::on_screen_only), key::kNumber),
            (std::vector<double>{30, 10, 13}));
  EXPECT_EQ(numbers(*server.copy_window_list(WindowListOption::on_screen_above_window, 13), key::kNumber),
            (std::vector<double>{30, 10}));
  EXPECT_EQ(numbers(*server.copy_window_list(WindowListOption::on_screen_above_window, 10), key::kNumber),
            (std::vector<double>{30}));
  EXPECT_TRUE(server.copy_window_list(WindowListOption::on_screen_above_window, 999)->empty());
}

TEST(WindowList, ChangesAndFailures) {
  ManualDesktop sim(kDesktop);
  auto& server = sim.desktop->window_server();
  sim.desktop->apply(R"({"window": {"id": 11, "raise": true, "onScreen": true, "bounds": [5, 6, 7, 8]}})");
  auto list = *server.copy_window_list(WindowListOption::all);
  EXPECT_EQ(numbers(list, key::kNumber), (std::vector<double>{30, 11, 10, -1, 12, 13})) << "raised within layer 0";
  EXPECT_EQ(*list[1].find(key::kBounds)->find("Width")->number(), 7);
  sim.desktop->apply(R"({"closeWindow": 10})");
  sim.desktop->apply(R"({"quit": 4194802})");
  EXPECT_EQ(numbers(*server.copy_window_list(WindowListOption::all), key::kNumber), (std::vector<double>{30, 11, -1, 13}));
  sim.desktop->apply(R"({"addWindow": {"id": 40, "pid": 4194800, "bounds": [0, 0, 10, 10]}})");
  EXPECT_EQ(numbers(*server.copy_window_list(WindowListOption::all), key::kNumber).front(), 40);

  ManualDesktop failing(R"({"faults": {"windowList": true}})");
  EXPECT_EQ(failing.desktop->window_server().copy_window_list(WindowListOption::all), std::nullopt);
}

}  // namespace
