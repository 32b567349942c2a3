// The `targets` method through the real halvix-desktop: which windows of the owner it lists and how.
#include <gtest/gtest.h>

#include "protocol/json_writer.hpp"
#include "support/interactive_host.hpp"
#include "support/sim_desktop.hpp"

namespace halvix {
namespace {

using test::answer_result;
using test::member;

const std::string kStart = "1717000000000001";
const std::string kOtherStart = "1717000000000002";
const std::string kEditor = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";

Json window(std::uint32_t id, std::int32_t pid, Json bounds, Json extra = Json::object()) {
  Json entry = Json::object({{"id", id}, {"pid", pid}, {"bounds", std::move(bounds)}});
  for (const auto& [name, value] : extra.as_object()) entry[name] = value;
  return entry;
}

Json target_entry(Json application, bool on_screen, std::int32_t pid, std::uint32_t id, Json bounds, Json title) {
  return Json::object({{"application", std::move(application)},
                       {"onScreen", on_screen},
                       {"target", Json::object({{"bounds", std::move(bounds)},
                                                {"pid", pid},
                                                {"process_start", kStart},
                                                {"window_id", id}})},
                       {"title", std::move(title)}});
}

class WindowTargets : public ::testing::Test {
 protected:
  const std::int32_t owner = test::unique_sim_pid(0);
  const std::int32_t other = test::unique_sim_pid(1);

  std::string description(bool screen_recording) const {
    const Json app = Json::object({{"name", "Scratchpad"}});
    return to_compact_json(Json::object({
        {"permissions", Json::object({{"screenCapture", screen_recording}})},
        {"processes",
         Json::array({Json::object({{"pid", owner}, {"start", kStart}, {"executable", kEditor}, {"app", app}}),
                      Json::object({{"pid", other}, {"start", kOtherStart}, {"executable", "/bin/other"},
                                    {"app", Json::object({{"name", "Other"}})}})})},
        {"windows",
         Json::array({
             window(11, other, Json::array({0, 0, 1440, 900}), Json::object({{"title", "In front"}})),
             window(12, owner, Json::array({100, 80, 800, 600}), Json::object({{"title", "Draft"}})),
             // Too narrow to be a window anyone can act on.
             window(13, owner, Json::array({40, 40, 1, 300}), Json::object({{"title", "Sliver"}})),
             // A floating panel: not an ordinary window layer.
             window(14, owner, Json::array({10, 10, 200, 200}), Json::object({{"layer", 3}})),
             // Minimised: off screen, still the owner's.
             window(15, owner, Json::array({120.5, 90.25, 640, 480}),
                    Json::object({{"onScreen", false}, {"title", "Minimised"}})),
             // Entries the window server hands out incompletely are skipped.
             window(16, owner, Json::array({0, 0, 300, 300}),
                    Json::object({{"raw", Json::object({{"kCGWindowBounds", nullptr}})}})),
             window(17, owner, Json::array({0, 0, 300, 300}),
                    Json::object({{"raw", Json::object({{"kCGWindowNumber", "seventeen"}})}})),
             Json::object({{"rawEntry", "not a dictionary"}}),
             // Without an owner name the application is null.
             window(18, owner, Json::array({300, 300, 2, 2}),
                    Json::object({{"raw", Json::object({{"kCGWindowOwnerName", nullptr}})}})),
         })},
    }));
  }

  Json targets(bool screen_recording) const {
    test::SimDesktopFile desktop(description(screen_recording));
    test::InteractiveHost host({desktop.environment()});
    const Json identity = Json::object({{"executable", kEditor}, {"pid", owner}, {"process_start", kStart}});
    EXPECT_EQ(answer_result(host.request("claim", identity)), Json::object({{"owner", identity}}));
    return host.request("targets");
  }
};

TEST_F(WindowTargets, ListsTheOwnersOrdinaryWindowsFrontToBack) {
  const Json answer = targets(true);
  const Json expected = Json::object(
      {{"targets", Json::array({
                       target_entry("Scratchpad", true, owner, 12, Json::array({100.0, 80.0, 800.0, 600.0}), "Draft"),
                       target_entry("Scratchpad", false, owner, 15, Json::array({120.5, 90.25, 640.0, 480.0}),
                                    "Minimised"),
                       target_entry(nullptr, true, owner, 18, Json::array({300.0, 300.0, 2.0, 2.0}), nullptr),
                   })},
       {"titlesAvailable", true}});
  EXPECT_EQ(answer_result(answer), expected);
  EXPECT_EQ(member(answer, {"execution"}), Json::object({{"phase", "terminal"}}));
}

TEST_F(WindowTargets, TitlesNeedScreenRecording) {
  const Json result = answer_result(targets(false));
  ASSERT_TRUE(result.is_object()) << testing::PrintToString(result);
  EXPECT_EQ(member(result, {"titlesAvailable"}), Json(false));
  const Json& entries = member(result, {"targets"});
  ASSERT_EQ(entries.as_array().size(), 3u);
  for (const Json& entry : entries.as_array()) EXPECT_TRUE(member(entry, {"title"}).is_null());
}

}  // namespace
}  // namespace halvix
