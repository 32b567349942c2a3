// The workspace's running applications by bundle identifier, their bundle folders, and opening a URL with a given
// application (logged; the description can make it fail).
#include <gtest/gtest.h>

#include "support/manual_desktop.hpp"

namespace {

const char kDesktop[] = R"({"processes": [
    {"pid": 4194700, "executable": "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome",
     "app": {"name": "Google Chrome", "bundleId": "com.google.Chrome"}},
    {"pid": 4194650, "executable": "/Users/me/Chrome Copy/Google Chrome.app/Contents/MacOS/Google Chrome",
     "app": {"name": "Google Chrome", "bundleId": "com.google.Chrome"}},
    {"pid": 4194800, "executable": "/usr/bin/helper", "app": {"name": "Helper", "bundleId": "com.example.helper"}},
    {"pid": 4194900, "executable": "/usr/bin/daemon"}]%s})";

std::string desktop(const std::string& faults = {}) {
  std::string text = kDesktop;
  text.replace(text.find("%s"), 2, faults);
  return text;
}

TEST(RunningApplications, ByBundleIdentifierOldestFirstWithTheirBundles) {
  ManualDesktop sim(desktop());
  auto& workspace = sim.desktop->workspace();
  EXPECT_EQ(workspace.running_applications("com.google.Chrome"), (std::vector<std::int32_t>{4194650, 4194700}));
  EXPECT_TRUE(workspace.running_applications("com.example.missing").empty());
  EXPECT_TRUE(workspace.running_applications("").empty()) << "a process without an application has no identifier";
  EXPECT_EQ(workspace.bundle_path(4194650), "/Users/me/Chrome Copy/Google Chrome.app");
  EXPECT_EQ(workspace.bundle_path(4194800), std::nullopt) << "not inside a bundle";
  EXPECT_EQ(workspace.bundle_path(4194900), std::nullopt) << "no application";
  EXPECT_EQ(workspace.bundle_path(1), std::nullopt);
}

TEST(RunningApplications, OpeningAUrlWithAnApplicationIsLoggedAndMayFail) {
  for (const bool fails : {false, true}) {
    ManualDesktop sim(desktop(fails ? R"(, "faults": {"openUrl": true})" : ""));
    EXPECT_EQ(sim.desktop->workspace().open_url_with_application("chrome://extensions", "/Applications/Google Chrome.app"),
              !fails);
    const auto opened = sim.log("openURL");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "chrome://extensions");
    EXPECT_EQ(opened[0]["application"], "/Applications/Google Chrome.app");
    EXPECT_EQ(opened[0]["opened"], !fails);
  }
}

}  // namespace
