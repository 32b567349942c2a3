// The exact-window check and the overlay list against a simulated desktop installed in this process;
// each case changes the desktop the way the world changes between an observation and its use.
#include <unistd.h>

#include <cmath>

#include <gtest/gtest.h>

#include "macos/overlay_windows.hpp"
#include "macos/window_list.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/json_writer.hpp"
#include "support/interactive_host.hpp"

namespace halvix {
namespace {

constexpr std::int32_t kOwner = 4194501;
constexpr std::int32_t kOther = 4194502;
const std::string kStart = "1717000000000001";

Json process(std::int32_t pid, const std::string& start, Json termination = Json::object()) {
  return Json::object({{"pid", pid},
                       {"start", start},
                       {"executable", "/Applications/App" + std::to_string(pid)},
                       {"app", Json::object({{"name", "App" + std::to_string(pid)}, {"termination", termination}})}});
}

Json window(std::uint32_t id, std::int32_t pid, Json bounds, Json extra = Json::object()) {
  Json entry = Json::object({{"id", id}, {"pid", pid}, {"bounds", std::move(bounds)}});
  for (const auto& [name, value] : extra.as_object()) entry[name] = value;
  return entry;
}

std::shared_ptr<plat::sim::Desktop> install(Json windows, Json extra = Json::object()) {
  Json description = Json::object(
      {{"processes", Json::array({process(kOwner, kStart, Json::object({{"quitAfterMs", 0}})),
                                  process(kOther, "1717000000000002")})},
       {"windows", std::move(windows)}});
  for (const auto& [name, value] : extra.as_object()) description[name] = value;
  auto desktop = plat::sim::Desktop::from_json(to_compact_json(description));
  plat::install(desktop);
  return desktop;
}

const Target kTarget{kOwner, kStart, 7, {100, 100, 800, 600}};

std::optional<std::string> failure(const std::optional<ToolError>& error) {
  if (!error) return std::nullopt;
  return std::string(error->code) + ": " + error->message;
}

TEST(VerifyWindowUnchanged, NoticesEveryChangeOfTheExactWindow) {
  const std::string moved = "TARGET_CHANGED: Window owner or geometry changed; observe again";
  const std::string gone = "WINDOW_GONE: Exact window no longer exists";
  const std::string reused = "TARGET_CHANGED: PID was reused";
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"unchanged", {}, std::nullopt},
      {"another window moved", {R"({"window":{"id":8,"bounds":[0,0,10,10]}})"}, std::nullopt},
      {"raised above others", {R"({"window":{"id":7,"raise":true}})"}, std::nullopt},
      {"minimised", {R"({"window":{"id":7,"onScreen":false}})"}, std::nullopt},
      {"moved by one point", {R"({"window":{"id":7,"bounds":[101,100,800,600]}})"}, moved},
      {"moved by half a point", {R"({"window":{"id":7,"bounds":[100,100.5,800,600]}})"}, moved},
      {"one point narrower", {R"({"window":{"id":7,"bounds":[100,100,799,600]}})"}, moved},
      {"closed", {R"({"closeWindow":7})"}, gone},
      {"shrunk below two points", {R"({"window":{"id":7,"bounds":[100,100,1,600]}})"}, gone},
      {"process replaced, window closed", {R"({"quit":{"pid":4194501,"outcome":"reusePid"}})"}, reused},
      {"process ended", {R"({"quit":4194501})"}, "PROCESS_GONE: Cannot verify process start identity"},
      {"process is a zombie", {R"({"quit":{"pid":4194501,"outcome":"zombie"}})"},
       "PROCESS_GONE: Cannot verify process start identity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto desktop = install(Json::array({window(8, kOther, Json::array({50, 50, 300, 300})),
                                        window(7, kOwner, Json::array({100, 100, 800, 600}))}));
    for (const std::string& action : c.actions) desktop->apply(action);
    EXPECT_EQ(failure(verify_window_unchanged(kTarget)), c.expected);
  }
}

TEST(VerifyWindowUnchanged, ATargetNamingAnotherProcessOrWindowIsRefused) {
  install(Json::array({window(8, kOther, Json::array({100, 100, 800, 600})),
                       window(7, kOwner, Json::array({100, 100, 800, 600}))}));
  Target other_start = kTarget;
  other_start.process_start = "1717000000000009";
  EXPECT_EQ(failure(verify_window_unchanged(other_start)), "TARGET_CHANGED: PID was reused");
  // Window 8 has the same frame but belongs to another process.
  Target other_owner = kTarget;
  other_owner.window_id = 8;
  EXPECT_EQ(failure(verify_window_unchanged(other_owner)),
            "TARGET_CHANGED: Window owner or geometry changed; observe again");
  Target unknown = kTarget;
  unknown.window_id = 9;
  EXPECT_EQ(failure(verify_window_unchanged(unknown)), "WINDOW_GONE: Exact window no longer exists");
}

TEST(VerifyWindowUnchanged, MissingWindowListIsAnError) {
  install(Json::array({window(7, kOwner, Json::array({100, 100, 800, 600}))}),
          Json::object({{"faults", Json::object({{"windowList", true}})}}));
  EXPECT_EQ(failure(verify_window_unchanged(kTarget)),
            "WINDOW_ENUMERATION_FAILED: WindowServer returned no window list");
  EXPECT_EQ(list_overlay_windows(kTarget).error(),
            (ToolError{code::WINDOW_ENUMERATION_FAILED, "WindowServer returned no window list"}));
}

std::vector<std::uint32_t> ids(const std::vector<OverlayWindow>& overlays) {
  std::vector<std::uint32_t> result;
  for (const auto& overlay : overlays) result.push_back(overlay.window_id);
  return result;
}

TEST(OverlayWindows, OnlyVisibleForeignWindowsInFrontThatOverlapCount) {
  const std::int32_t self = static_cast<std::int32_t>(getpid());
  auto covering = [](std::uint32_t id, std::int32_t pid, Json extra = Json::object()) {
    return window(id, pid, Json::array({300, 300, 200, 200}), std::move(extra));
  };
  install(Json::array({
      covering(21, kOther),                                          // counts
      covering(22, kOther, Json::object({{"alpha", 0.005}})),         // transparent
      covering(23, kOther, Json::object({{"ownerName", "Dock"}})),   // the Dock
      covering(24, kOther, Json::object({{"ownerName", "Window Server"}})),
      covering(25, self, Json::object({{"layer", 25}})),              // this host's own cursor window
      covering(26, kOwner),                                          // the target's own process
      covering(27, kOther, Json::object({{"layer", -20}})),           // below the ordinary layer
      covering(28, kOther, Json::object({{"onScreen", false}})),      // not on screen
      window(29, kOther, Json::array({900, 100, 50, 50})),            // touches the right edge only
      window(30, kOther, Json::array({100, 40, 300, 60})),            // touches the top edge only
      window(31, kOther, Json::array({400, 300, 1, 300})),            // too narrow
      covering(32, kOther, Json::object({{"raw", Json::object({{"kCGWindowLayer", nullptr}})}})),
      covering(33, kOther, Json::object({{"alpha", 0.01}})),          // faint but visible: counts
      window(7, kOwner, Json::array({100, 100, 800, 600})),
      covering(34, kOther),                                          // behind the target
  }));
  auto overlays = list_overlay_windows(kTarget);
  ASSERT_TRUE(overlays.has_value());
  EXPECT_EQ(ids(*overlays), (std::vector<std::uint32_t>{21, 33}));
}

TEST(OverlayWindows, BlockingWindowsFirstThenTheFrontmostUpToEight) {
  Json windows = Json::array();
  for (std::uint32_t id = 41; id <= 52; ++id) {
    // Three of the twelve float above ordinary windows: 44, 48 and 52.
    const bool floating = id == 44 || id == 48 || id == 52;
    windows.as_array().push_back(
        window(id, kOther, Json::array({200, 200, 100, 100}), Json::object({{"layer", floating ? 3 : 0}})));
  }
  windows.as_array().push_back(window(7, kOwner, Json::array({100, 100, 800, 600})));
  install(windows);
  auto overlays = list_overlay_windows(kTarget);
  ASSERT_TRUE(overlays.has_value());
  EXPECT_EQ(ids(*overlays), (std::vector<std::uint32_t>{44, 48, 52, 41, 42, 43, 45, 46}));
  EXPECT_TRUE((*overlays)[2].blocking);
  EXPECT_FALSE((*overlays)[3].blocking);
}

TEST(OverlayWindows, EntryNamesItsWindow) {
  install(Json::array({window(21, kOther, Json::array({150.5, 120, 300, 200}),
                              Json::object({{"layer", 8}, {"title", "Popover"}})),
                       window(7, kOwner, Json::array({100, 100, 800, 600}))}));
  auto overlays = list_overlay_windows(kTarget);
  ASSERT_TRUE(overlays.has_value());
  ASSERT_EQ(overlays->size(), 1u);
  EXPECT_EQ(serialize_overlay_window(overlays->front()),
            Json::object({{"application", "App4194502"},
                          {"blocking", true},
                          {"bounds", Json::array({150.5, 120.0, 300.0, 200.0})},
                          {"layer", 8},
                          {"pid", kOther},
                          {"title", "Popover"},
                          {"windowId", 21}}));
}

TEST(WindowList, AllLayersAddsFloatingWindowsAndSkipsWindowsOfEndedProcesses) {
  constexpr std::int32_t kEnded = 4194503;
  auto desktop = install(Json::array({window(61, kOther, Json::array({0, 0, 100, 100}), Json::object({{"layer", 3}})),
                                      window(62, kOwner, Json::array({0, 0, 100, 100})),
                                      window(63, kEnded, Json::array({0, 0, 100, 100})),
                                      window(64, kOther, Json::array({0, 0, 100, 100}), Json::object({{"layer", -1}}))}));
  auto listed = [](bool all_layers) {
    std::vector<std::uint32_t> result;
    // The list is held first: a range-for over .value() of the temporary would outlive it.
    const auto windows = list_onscreen_windows(all_layers);
    for (const WindowInfo& info : windows.value()) result.push_back(info.target.window_id);
    return result;
  };
  EXPECT_EQ(listed(false), (std::vector<std::uint32_t>{62}));
  EXPECT_EQ(listed(true), (std::vector<std::uint32_t>{61, 62}));
}

TEST(WindowList, OptionalPairsWriteNonFiniteComponentsAsNull) {
  EXPECT_EQ(serialize_optional_pair(std::nullopt), Json(nullptr));
  EXPECT_EQ(serialize_optional_pair(std::pair{1.5, -2.0}), Json::array({1.5, -2.0}));
  EXPECT_EQ(serialize_optional_pair(std::pair{std::nan(""), 3.0}), Json::array({nullptr, 3.0}));
}

}  // namespace
}  // namespace halvix
