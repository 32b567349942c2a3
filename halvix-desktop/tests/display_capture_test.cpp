// The desktop precondition check and the main-display capture, in process against the simulated desktop.
#include "macos/desktop_preconditions.hpp"
#include "macos/display_capture.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/desktop.hpp"

namespace halvix {
namespace {

std::shared_ptr<plat::sim::Desktop> install_desktop(const std::string& description) {
  auto desktop = plat::sim::Desktop::from_json(description);
  plat::install(desktop);
  return desktop;
}

std::string desktop_with(const std::string& permissions, const std::string& displays) {
  return R"({"permissions": )" + permissions + R"(, "displays": )" + displays + "}";
}

const std::string kGranted = R"({"accessibility": true, "screenCapture": true})";
const std::string kOneDisplay = R"([{"id": 7, "bounds": [0, 0, 1728, 1117], "main": true}])";

TEST(CheckDesktopPreconditions, RefusesInTheirOrder) {
  struct Case {
    const char* name;
    std::string permissions;
    std::string displays;
    bool require_accessibility;
    std::string_view code;  // empty: passes
    std::string message;
  };
  const Case cases[] = {
      {"all there", kGranted, kOneDisplay, true, {}, ""},
      {"no screen recording", R"({"accessibility": true, "screenCapture": false})", kOneDisplay, false,
       code::SCREEN_PERMISSION_REQUIRED, "Screen Recording is required"},
      {"screen recording checked first", R"({"accessibility": false, "screenCapture": false})", kOneDisplay, true,
       code::SCREEN_PERMISSION_REQUIRED, "Screen Recording is required"},
      {"no accessibility in control mode", R"({"accessibility": false, "screenCapture": true})", kOneDisplay, true,
       code::ACCESSIBILITY_PERMISSION_REQUIRED, "Accessibility is required for desktop input"},
      {"accessibility not needed to view", R"({"accessibility": false, "screenCapture": true})", kOneDisplay,
       false, {}, ""},
      {"inactive display", kGranted, R"([{"id": 7, "bounds": [0, 0, 1440, 900], "active": false}])", false,
       code::NO_OPERABLE_SCREEN, "No active main display"},
      {"offline display", kGranted, R"([{"id": 7, "bounds": [0, 0, 1440, 900], "online": false}])", false,
       code::NO_OPERABLE_SCREEN, "No active main display"},
      {"no display at all", kGranted, "[]", false, code::NO_OPERABLE_SCREEN, "No active main display"},
      {"flat display", kGranted, R"([{"id": 7, "bounds": [0, 0, 1440, 0]}])", false, code::NO_OPERABLE_SCREEN,
       "No active main display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install_desktop(desktop_with(c.permissions, c.displays));
    auto display = check_desktop_preconditions(c.require_accessibility);
    if (c.code.empty()) {
      ASSERT_TRUE(display.has_value()) << display.error().message;
      EXPECT_EQ(display->id, 7u);
      EXPECT_EQ(display->bounds, (plat::Rect{0, 0, 1728, 1117}));
    } else {
      ASSERT_FALSE(display.has_value());
      EXPECT_EQ(display.error(), (ToolError{c.code, c.message}));
    }
  }
}

TEST(CaptureMainDisplay, RefusesAChangedDisplayBeforeCapturing) {
  struct Case {
    const char* name;
    std::string change;  // a simulated-desktop action, applied after the check
  };
  const Case cases[] = {
      {"moved by one point", R"({"display": {"id": 7, "bounds": [1, 0, 1728, 1117]}})"},
      {"new resolution", R"({"display": {"id": 7, "bounds": [0, 0, 1440, 900]}})"},
      {"switched off", R"({"display": {"id": 7, "active": false}})"},
      {"unplugged", R"({"display": {"id": 7, "online": false}})"},
      {"permission revoked", R"({"revoke": "screenCapture"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto desktop = install_desktop(desktop_with(kGranted, kOneDisplay));
    auto display = check_desktop_preconditions(false);
    ASSERT_TRUE(display.has_value());
    desktop->apply(c.change);
    auto frame = capture_main_display(display->id, display->bounds);
    ASSERT_FALSE(frame.has_value());
    EXPECT_EQ(frame.error(), (ToolError{code::DESKTOP_DISPLAY_CHANGED, "Display or capture permission changed"}));
  }
}

TEST(CheckFrameBudget, TwoMebibytesAndNotOneByteMore) {
  EXPECT_FALSE(check_frame_budget(0));
  EXPECT_FALSE(check_frame_budget(2'097'152));
  EXPECT_EQ(check_frame_budget(2'097'153), (ToolError{code::DESKTOP_FRAME_LIMIT, "Encoded frame exceeds budget"}));
}

}  // namespace
}  // namespace halvix
