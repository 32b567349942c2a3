// The demo's backend on 检查更新: while the installed version is older, every check finds 1.1.0 (so the install a
// 稍后 leaves for later is offered again); once 1.1.0 is installed, a check reports it as the latest.
#include <gtest/gtest.h>

#include "turns.hpp"
#include "scenario.hpp"

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Call = std::vector<std::string>;

const Call kCheck{"update", "check"};
const Call kDownload{"update", "download"};
const Call kInstall{"update", "install", "--package", "/demo/update"};

// What the demo's backend writes for the last of these calls, made in order.
json lastReply(const std::vector<Call>& calls) {
  const fake_cli::Scenario scenario = fake_cli::load_scenario(HALVIX_SOURCE_DIR "/tools/demo-launcher/data/backend.json");
  const fake_cli::Turn last = fake_cli::replay(scenario, calls).back();
  EXPECT_TRUE(last.command.has_value());
  const json steps = last.answer.value("steps", json::array());
  for (const json& step : steps)
    if (step.contains("json")) return fake_cli::render(step["json"], last.arguments, last.state).value_or(json());
  return json();
}

TEST(DemoUpdate, FoundOnEveryCheckUntilInstalledThenTheLatest) {
  const struct {
    const char* what;
    std::vector<Call> calls;
    bool available;
    const char* installed;
  } cases[] = {
      {"the first check", {kCheck}, true, "1.0.0"},
      {"after 稍后", {kCheck, kDownload, kCheck}, true, "1.0.0"},
      {"a third time", {kCheck, kDownload, kCheck, kDownload, kCheck}, true, "1.0.0"},
      {"after 立即更新 installed it", {kCheck, kDownload, kInstall, kCheck}, false, "1.1.0"},
      {"after 稍后 then 立即更新", {kCheck, kDownload, kCheck, kDownload, kInstall, kCheck}, false, "1.1.0"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const json reply = lastReply(each.calls);
    EXPECT_EQ(reply.value("updateAvailable", json()), json(each.available)) << reply.dump();
    EXPECT_EQ(reply.value("installedVersion", json()), json(each.installed)) << reply.dump();
    EXPECT_EQ(reply.value("latestVersion", json()), json("1.1.0")) << reply.dump();
  }
}

}  // namespace
