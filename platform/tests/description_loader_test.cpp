#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"
#include "support/temp_dir.hpp"

namespace {

using plat::sim::DescriptionError;
using plat::sim::Desktop;

std::string load_error(const std::string& description) {
  try {
    Desktop::from_json(description);
  } catch (const DescriptionError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(DescriptionLoader, RejectsBadDescriptionsNamingTheMember) {
  struct Case {
    const char* description;
    const char* error;
  } cases[] = {
      {R"({"displays": [)", "not valid JSON"},
      {R"({"rules": [{"on": {"file": ""}, "do": []}]})", "rules[0].on.file: expected a non-empty string"},
      {R"([])", "(top level): expected an object"},
      {R"({"windoes": []})", "windoes: unknown member"},
      {R"({"permissions": {"accessibility": "yes"}})", "permissions.accessibility: expected an object"},
      {R"({"permissions": {"screenCapture": {"onPrompt": "maybe"}}})",
       R"(permissions.screenCapture.onPrompt: expected one of "grant", "ignore", found "maybe")"},
      {R"({"displays": [{"bounds": [0,0,10,10]}]})", "displays[0].id: missing"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,10]}]})", "displays[0].bounds: expected [x, y, width, height]"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,-1,10]}]})", "displays[0].bounds: width and height must not be negative"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,1,1], "main": true}, {"id": 2, "bounds": [0,0,1,1], "main": true}]})",
       "displays[1].main: only one display can be the main display"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,1,1]}, {"id": 1, "bounds": [0,0,1,1]}]})", "displays[1].id: display id used twice"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,1,1], "background": "red"}]})", "displays[0].background: expected a colour"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,1,1], "visibleInsets": {"dock": 70}}]})",
       "displays[0].visibleInsets.dock: unknown member"},
      {R"({"displays": [{"id": 1, "bounds": [0,0,1,1], "visibleInsets": {"top": -1}}]})",
       "displays[0].visibleInsets.top: expected a number from 0"},
      {R"({"processes": [{"pid": 1, "executable": "/x"}]})", "processes[0].pid: expected an integer from 2 to 2147483647, found 1"},
      {R"({"processes": [{"pid": 2.5, "executable": "/x"}]})", "processes[0].pid: expected an integer"},
      {R"({"processes": [{"pid": 5000000000, "executable": "/x"}]})", "processes[0].pid: expected an integer"},
      {R"({"processes": [{"pid": 7}]})", "processes[0].executable: missing"},
      {R"({"processes": [{"pid": 7, "executable": "/x", "start": "12x4567"}]})", "processes[0].start: expected a start token"},
      {R"({"processes": [{"pid": 7, "executable": "/x", "start": "1700000000000000", "startedMsAgo": 5}]})",
       "processes[0].startedMsAgo: give either start or startedMsAgo"},
      {R"({"processes": [{"pid": 7, "executable": "/x"}, {"pid": 7, "executable": "/y"}]})", "processes[1].pid: pid used twice"},
      {R"({"processes": [{"pid": 7, "executable": "/x", "app": {"name": "A", "termination": {"outcome": "explode"}}}]})",
       "processes[0].app.termination.outcome: expected one of"},
      {R"({"processes": [{"pid": 7, "executable": "/x", "app": {"name": "A", "active": true}},
                         {"pid": 8, "executable": "/y", "app": {"name": "B", "active": true}}]})",
       "processes[1].app.active: only one application can be active"},
      {R"({"processes": [{"pid": 7, "executable": "/x", "app": {"name": "A", "colour": 1}}]})",
       "processes[0].app.colour: unknown member"},
      {R"({"processes": [{"pid": 7, "executable": "/x", "pid": 8}]})", "processes[0].pid: duplicate member"},
      {R"({"clock": {"scale": 0}})", "clock.scale: expected a number from 0.01 to 1000"},
      {R"({"schedule": [{"atMs": 5, "do": [{"explode": 1}]}]})", "schedule[0].do[0].explode: unknown change"},
      {R"({"schedule": [{"atMs": 5, "do": [{"grant": "camera"}]}]})", "schedule[0].do[0].grant: expected one of"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(load_error(c.description).find(c.error), std::string::npos)
        << "description: " << c.description << "\nerror: " << load_error(c.description);
  }
}

TEST(DescriptionLoader, BuiltInDescriptionHasTheSampleApplication) {
  auto text = std::string(plat::sim::default_description());
  std::ifstream file(HALVIX_SOURCE_DIR "/platform/default-desktop.json");
  std::string on_disk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, on_disk);

  auto json = nlohmann::json::parse(text);
  auto& sample = json["processes"][0];
  std::int32_t pid = sample["pid"];
  auto desktop = Desktop::from_json(text);
  EXPECT_GT(pid, 4194304) << "the sample pid must lie above every possible real pid";
  EXPECT_EQ(desktop->processes().start_time(pid)->token(), sample["start"].get<std::string>());
  EXPECT_EQ(desktop->processes().executable_path(pid), sample["executable"].get<std::string>());
  EXPECT_TRUE(desktop->workspace().is_active(pid));
  EXPECT_EQ(desktop->displays().bounds(desktop->displays().main_display_id()), (plat::Rect{0, 0, 1440, 900}));
  EXPECT_TRUE(desktop->permissions().accessibility_trusted());
  EXPECT_TRUE(desktop->permissions().screen_capture_preflight());
}

TEST(DescriptionLoader, DefaultsWhenSectionsAreAbsent) {
  auto desktop = Desktop::from_json("{}");
  auto main = desktop->displays().main_display_id();
  EXPECT_EQ(main, 1u);
  EXPECT_EQ(desktop->displays().bounds(main), (plat::Rect{0, 0, 1440, 900}));
  EXPECT_TRUE(desktop->permissions().accessibility_trusted());
  EXPECT_EQ(desktop->workspace().frontmost_application_pid(), std::nullopt);
  EXPECT_EQ(desktop->notifier().program_path(), "");

  auto no_displays = Desktop::from_json(R"({"displays": []})");
  EXPECT_EQ(no_displays->displays().main_display_id(), 0u);
  EXPECT_EQ(no_displays->displays().bounds(0), plat::Rect{});
}

// An invalid description named by the environment stops the program with a message naming the member.
TEST(DescriptionLoaderDeathTest, InvalidEnvironmentDescriptionStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each death test's child runs this body again from its start and ends without cleaning up: only this process
  // makes the file, and a child takes it from the environment it inherits.
  constexpr char kInherited[] = "HALVIX_TEST_BAD_DESKTOP";
  std::optional<halvix::test::TempDir> scratch;
  std::string path = std::getenv(kInherited) ? std::getenv(kInherited) : "";
  if (path.empty()) {
    scratch.emplace();
    path = scratch->path("bad-desktop.json");
    std::ofstream(path) << R"({"processes": [{"pid": "x", "executable": "/x"}]})";
    setenv(kInherited, path.c_str(), 1);
  }
  EXPECT_EXIT(
      {
        setenv("HALVIX_SIM_DESKTOP", path.c_str(), 1);
        plat::current();
      },
      testing::ExitedWithCode(78), "bad-desktop.json.*processes\\[0\\]\\.pid: expected an integer");
  EXPECT_EXIT(
      {
        setenv("HALVIX_SIM_DESKTOP", "/nonexistent/desktop.json", 1);
        plat::current();
      },
      testing::ExitedWithCode(78), "HALVIX_SIM_DESKTOP: cannot read /nonexistent/desktop.json");
  EXPECT_EXIT(
      {
        unsetenv("HALVIX_SIM_DESKTOP");
        setenv("HALVIX_SIM_CLOCK_SCALE", "fast", 1);
        plat::current();
      },
      testing::ExitedWithCode(78), "HALVIX_SIM_CLOCK_SCALE: expected a number");
  unsetenv(kInherited);
}

}  // namespace
