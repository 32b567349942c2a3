// The launcher's folders stand on one another in a fixed order, lowest first; a folder may include its own
// files (its core/ counts as the folder) and those of the folders below it, never one standing above it.
// The recorder stands on the kit and the shell only. main.cpp and the composition beside it (the files at the
// top of HalvixLauncher/) stand above every folder; tests/ and tools/ may include anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path launcherRoot = fs::path(HALVIX_SOURCE_DIR) / "HalvixLauncher";

// Each folder with the folders it stands on.
const std::map<std::string, std::set<std::string>>& layers() {
  static const std::map<std::string, std::set<std::string>> order = [] {
    const std::vector<std::string> ladder = {"kit", "shell", "relay", "topology", "home", "settings", "library"};
    std::map<std::string, std::set<std::string>> below;
    for (size_t i = 0; i < ladder.size(); ++i) below[ladder[i]] = {ladder.begin(), ladder.begin() + long(i)};
    below["recorder"] = {"kit", "shell"};
    return below;
  }();
  return order;
}

const std::set<std::string> unlayered = {"tests", "tools"};

struct Include {
  fs::path file;
  int line;
  std::string target;
};

// Every quoted include of the launcher's sources in `folder`.
std::vector<Include> includesIn(const fs::path& folder) {
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      std::smatch match;
      if (std::regex_search(text, match, quoted)) found.push_back({entry.path(), number, match[1].str()});
    }
  }
  return found;
}

// The launcher folder an include names, "top" for a file at the top of HalvixLauncher/, none for anything else
// (platform headers and the like).
std::optional<std::string> standingOf(const std::string& target) {
  const auto slash = target.find('/');
  if (slash == std::string::npos) {
    if (fs::exists(launcherRoot / target)) return "top";
    return std::nullopt;
  }
  const std::string folder = target.substr(0, slash);
  if (fs::is_directory(launcherRoot / folder)) return folder;
  return std::nullopt;
}

TEST(LauncherLayers, EveryFolderHasItsPlaceInTheOrder) {
  for (const auto& entry : fs::directory_iterator(launcherRoot)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    EXPECT_TRUE(layers().count(folder) || unlayered.count(folder))
        << "HalvixLauncher/" << folder << " is a new folder: give it its place in the order of launcher_layers_test";
  }
}

TEST(LauncherLayers, NoFolderIncludesOneStandingAboveIt) {
  std::vector<std::string> faults;
  for (const auto& [folder, below] : layers()) {
    if (!fs::is_directory(launcherRoot / folder)) continue;
    for (const Include& include : includesIn(launcherRoot / folder)) {
      const std::optional<std::string> target = standingOf(include.target);
      if (!target || *target == folder || below.count(*target)) continue;
      faults.push_back(fs::relative(include.file, launcherRoot).string() + ":" + std::to_string(include.line) +
                       ": " + folder + " includes \"" + include.target + "\", which stands above it");
    }
  }
  std::sort(faults.begin(), faults.end());
  std::string report;
  for (const std::string& fault : faults) report += fault + "\n";
  EXPECT_TRUE(faults.empty()) << report;
}

// The check itself: an include that climbs is found with its file and line, one that descends is not.
TEST(LauncherLayers, TheCheckSeesAnIncludeThatClimbs) {
  const fs::path scratch = fs::temp_directory_path() / ("launcher_layers_" + std::to_string(::getpid()));
  fs::create_directories(scratch / "core");
  {
    std::ofstream(scratch / "core" / "Probe.h") << "#pragma once\n#include \"kit/core/FlightTheme.h\"\n"
                                                << "  #  include \"home/FlightToast.h\"\n#include <QString>\n";
  }
  const std::vector<Include> found = includesIn(scratch);
  fs::remove_all(scratch);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].line, 3);
  EXPECT_EQ(standingOf(found[0].target), std::optional<std::string>("kit"));
  EXPECT_EQ(standingOf(found[1].target), std::optional<std::string>("home"));
  EXPECT_EQ(standingOf("main.cpp"), std::optional<std::string>("top"));
  EXPECT_EQ(standingOf("platform/workspace_notices.hpp"), std::nullopt);
}

}  // namespace
