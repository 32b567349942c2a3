// The workspace's activation and termination notices: delivered on the desktop's own thread, also for changes the
// description schedules while nobody calls the desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using plat::WorkspaceNotice;
using plat::sim::Desktop;

// What observers saw, as "activated 4194700 com.example" lines.
class Recorder {
 public:
  // `tag` goes before each of this observer's lines.
  plat::WorkspaceObserver observer(const std::string& tag = "") {
    return [this, tag](const WorkspaceNotice& notice) {
      std::lock_guard lock(mutex_);
      lines_.push_back(tag + (notice.kind == WorkspaceNotice::Kind::activated ? "activated " : "terminated ") +
                       std::to_string(notice.pid) + " " + notice.bundle_identifier.value_or("-") + " " +
                       notice.localized_name.value_or("-"));
      seen_.notify_all();
    };
  }
  // The lines once there are `count` of them (or what there is after a generous wait).
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    seen_.wait_for(lock, 30s, [&] { return lines_.size() >= count; });
    return lines_;
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable seen_;
  std::vector<std::string> lines_;
};

const char kSettingsProcess[] = R"({"pid": 4194700, "executable": "/System/Applications/System Settings.app/Contents/MacOS/System Settings",
    "app": {"name": "System Settings", "bundleId": "com.apple.systempreferences"}})";

TEST(WorkspaceNotices, ScheduledLaunchAndQuitAreAnnouncedWithoutAnyCall) {
  // Ten times faster: the launch comes 50 ms and the quit 100 ms (real) after loading.
  const auto desktop = Desktop::from_json(std::string(R"({"clock": {"scale": 10}, "schedule": [
      {"atMs": 500, "do": [{"launch": {"process": )") + kSettingsProcess + R"(, "takesFront": true}}]},
      {"atMs": 1000, "do": [{"quit": 4194700}]}]})");
  Recorder recorder;
  desktop->workspace_notices().add_observer(recorder.observer());
  EXPECT_EQ(recorder.wait_for(2), (std::vector<std::string>{"activated 4194700 com.apple.systempreferences System Settings",
                                                            "terminated 4194700 com.apple.systempreferences System Settings"}));
}

TEST(WorkspaceNotices, ActivationAndQuitRequestsAnnounceOnlyRealChanges) {
  const auto desktop = Desktop::from_json(R"({"processes": [
      {"pid": 4194701, "executable": "/a", "app": {"name": "Front", "active": true}},
      {"pid": 4194702, "executable": "/b", "app": {"name": "Editor", "bundleId": "com.example.editor",
                                                    "termination": {"quitAfterMs": 0}}},
      {"pid": 4194703, "executable": "/c"}]})");
  auto& workspace = desktop->workspace();
  auto& notices = desktop->workspace_notices();
  Recorder recorder;
  const auto token = notices.add_observer(recorder.observer());
  ASSERT_NE(token, 0u);
  workspace.activate(4194701, 0);  // already in front: no notice
  desktop->apply(R"({"frontmost": 4194703})");  // a process without an application: no notice
  workspace.activate(4194702, 0);
  workspace.terminate(4194702);
  desktop->apply(R"({"quit": 4194703})");  // no application: no notice
  EXPECT_EQ(recorder.wait_for(2),
            (std::vector<std::string>{"activated 4194702 com.example.editor Editor", "terminated 4194702 com.example.editor Editor"}));

  // Removed: nothing more arrives.
  notices.remove_observer(token);
  Recorder later;
  notices.add_observer(later.observer());
  workspace.activate(4194701, 0);
  EXPECT_EQ(later.wait_for(1), (std::vector<std::string>{"activated 4194701 - Front"}));
  EXPECT_EQ(recorder.lines().size(), 2u) << "the same delivery reached the remaining observer only";
}

TEST(WorkspaceNotices, OpeningADeepLinkBringsItsApplicationToTheFront) {
  // A System Settings deep link launches System Settings in front; other URLs and a failed open do nothing.
  const auto description = [](bool opens) {
    return std::string(R"({"faults": {"openUrl": )") + (opens ? "false" : "true") +
           R"(}, "rules": [{"on": {"openUrl": "x-apple.systempreferences:"}, "do": [{"launch": {"process": )" +
           kSettingsProcess + R"(, "takesFront": true}}]}]})";
  };
  const auto failing = Desktop::from_json(description(false));
  EXPECT_FALSE(failing->workspace().open_url("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
  EXPECT_TRUE(failing->workspace().running_applications("com.apple.systempreferences").empty());

  const auto desktop = Desktop::from_json(description(true));
  Recorder recorder;
  desktop->workspace_notices().add_observer(recorder.observer());
  auto& workspace = desktop->workspace();
  EXPECT_TRUE(workspace.open_url("https://example.invalid/x-apple.systempreferences:"));
  EXPECT_TRUE(workspace.running_applications("com.apple.systempreferences").empty());
  EXPECT_TRUE(workspace.open_url("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
  EXPECT_EQ(workspace.frontmost_application_pid(), 4194700);
  EXPECT_EQ(recorder.wait_for(1), (std::vector<std::string>{"activated 4194700 com.apple.systempreferences System Settings"}));
  // Opened again while in front: still the one application.
  EXPECT_TRUE(workspace.open_url_with_application("x-apple.systempreferences:com.apple.preference.security", "/x.app"));
  EXPECT_EQ(workspace.running_applications("com.apple.systempreferences"), (std::vector<std::int32_t>{4194700}));
}

}  // namespace

// A rule on a file runs once the file appears, also while nobody calls the desktop.
TEST(WorkspaceNotices, AQuitOnAFileIsAnnouncedWithoutAnyCall) {
  const halvix::test::TempDir scratch;
  const std::string quit = scratch.path("quit");
  const auto desktop = Desktop::from_json(R"({"processes": [)" + std::string(kSettingsProcess) +
                                          R"(], "rules": [{"on": {"file": ")" + quit + R"("}, "do": [{"quit": 4194700}]}]})");
  Recorder recorder;
  desktop->workspace_notices().add_observer(recorder.observer());
  std::ofstream(quit) << "";
  EXPECT_EQ(recorder.wait_for(1), (std::vector<std::string>{"terminated 4194700 com.apple.systempreferences System Settings"}));
}

// Observers that hand work on (the launcher posts to its main queue) rely on who hears a notice first.
TEST(WorkspaceNotices, EachNoticeReachesTheObserversInTheOrderTheyRegistered) {
  const auto desktop = Desktop::from_json(R"({"processes": [
      {"pid": 4194701, "executable": "/a", "app": {"name": "Front", "active": true}},
      {"pid": 4194702, "executable": "/b", "app": {"name": "Editor"}}]})");
  auto& notices = desktop->workspace_notices();
  Recorder recorder;
  const auto first = notices.add_observer(recorder.observer("first: "));
  notices.add_observer(recorder.observer("second: "));
  desktop->workspace().activate(4194702, 0);
  EXPECT_EQ(recorder.wait_for(2), (std::vector<std::string>{"first: activated 4194702 - Editor", "second: activated 4194702 - Editor"}));

  // Registered again, the first observer now comes last.
  notices.remove_observer(first);
  notices.add_observer(recorder.observer("again: "));
  desktop->workspace().activate(4194701, 0);
  const std::vector<std::string> lines = recorder.wait_for(4);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"second: activated 4194701 - Front", "again: activated 4194701 - Front"}));
}
