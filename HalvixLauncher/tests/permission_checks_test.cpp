// The permission checks as state machines on a hand-stepped scheduler: coalescing, watchdogs, the Documents
// messages, the System Settings monitor and the sandbox client.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include "KitTestSupport.h"
#include "settings/core/PermissionChecks.h"
#include "support/FakeCheckScheduler.h"

#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"

#include <QStringList>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>

using testing_support::FakeCheckScheduler;

namespace {

const QJsonObject kHostDeniesScreen{{"accessibility", QJsonObject{{"granted", true}}},
                                    {"screenCapture", QJsonObject{{"granted", false}}}};

struct Harness {
  FakeCheckScheduler scheduler;
  int probes = 0, hostRuns = 0, documentProbes = 0;
  TriState documentsAnswer = true;
  QStringList events;
  std::unique_ptr<PermissionChecks> checks;

  explicit Harness(bool sandbox = false) {
    PermissionCheckSeams seams;
    seams.applicationProbe = [this] {
      ++probes;
      return PermissionMap{{"accessibility", true}, {"screenCapture", true}};
    };
    seams.hostRun = [this] {
      ++hostRuns;
      return std::optional<QJsonObject>(kHostDeniesScreen);
    };
    seams.documentsProbe = [this] {
      ++documentProbes;
      return documentsAnswer;
    };
    PermissionCheckView view;
    view.showPermissions = [this](bool pending) { events << (pending ? "rows pending" : "rows"); };
    view.setActionStatus = [this](const QString& text) { events << "status " + text; };
    view.refreshBackgroundState = [this] { events << "background"; };
    view.refreshToolPrivacy = [this] { events << "redaction"; };
    view.closeGuideFor = [this](const QString& key) { events << "close guide " + key; };
    checks = std::make_unique<PermissionChecks>(scheduler, seams, view, sandbox);
  }
};

}  // namespace

TEST(PermissionChecks, HostChecksCoalesceIntoOneFollowUpOfBothChecks) {
  Harness h;
  h.checks->refreshHelperPermissions();
  h.checks->refreshHelperPermissions();
  EXPECT_EQ(h.scheduler.pendingWork(), 1u);
  EXPECT_TRUE(h.checks->permissionRefreshPending);
  h.scheduler.finishOne();
  EXPECT_EQ(h.hostRuns, 1);
  EXPECT_EQ(h.checks->desktopPermissions, (PermissionMap{{"accessibility", true}, {"screenCapture", false}}));
  // The follow-up is a full refresh: the probe and one more host run, and nothing after them.
  EXPECT_EQ(h.scheduler.pendingWork(), 2u);
  h.scheduler.finishAll();
  EXPECT_EQ(h.probes, 1);
  EXPECT_EQ(h.hostRuns, 2);
  EXPECT_EQ(h.scheduler.pendingWork(), 0u);
  EXPECT_FALSE(h.checks->checkingPermissions);
}

TEST(PermissionChecks, LateHostAnswerFirstShowsTheTimeoutThenClearsIt) {
  Harness h;
  h.checks->desktopPermissions = {{"accessibility", true}};
  h.checks->refreshHelperPermissions();
  const auto late = h.scheduler.runHeld();
  h.scheduler.advance(7.9);
  EXPECT_FALSE(h.checks->permissionCheckTimedOut);
  h.scheduler.advance(0.2);
  EXPECT_TRUE(h.checks->permissionCheckTimedOut);
  EXPECT_TRUE(h.checks->checkingPermissions);
  EXPECT_TRUE(h.checks->desktopPermissions.isEmpty());
  // Further checks only queue behind the running host.
  h.checks->refreshHelperPermissions();
  EXPECT_EQ(h.scheduler.pendingWork(), 0u);
  late();
  EXPECT_FALSE(h.checks->permissionCheckTimedOut);
  EXPECT_EQ(h.checks->desktopPermissions.value("screenCapture", true), false);
  // The queued request follows as one full refresh (probe and host).
  EXPECT_EQ(h.scheduler.pendingWork(), 2u);
  h.scheduler.finishAll();
  EXPECT_FALSE(h.checks->checkingPermissions);
}

TEST(PermissionChecks, SandboxClientStartsNothingAndReadsGranted) {
  Harness h(/*sandbox=*/true);
  h.checks->refreshDesktopPermissions();
  h.checks->refreshDocuments(true);
  h.checks->startPermissionMonitoring();
  h.checks->applicationActivated("com.apple.systempreferences", true);
  EXPECT_EQ(h.scheduler.pendingWork(), 0u);
  EXPECT_EQ(h.scheduler.activeTimers(), 0u);
  EXPECT_FALSE(h.checks->monitoring());
  const PermissionMap granted{{"accessibility", true}, {"screenCapture", true}};
  EXPECT_EQ(h.checks->applicationPermissions, granted);
  EXPECT_EQ(h.checks->desktopPermissions, granted);
  EXPECT_EQ(h.checks->documentsGranted, TriState{true});
}

TEST(PermissionChecks, DocumentsResultsAndUserMessagesInOrder) {
  const struct {
    TriState answer;
    const char* message;
  } cases[] = {
      {std::nullopt, "文稿目录访问状态待确认。请确认目录存在且可用，再点击重试。"},
      {false, "文稿目录未授权。请在系统设置中允许 Halvix 后返回检查。"},
      {true, "文稿目录已授权。项目访问还会由后台连接单独验证。"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.documentsAnswer = c.answer;
    h.checks->refreshDocuments(false);
    // A user request during the run is remembered with its flag and run once afterwards.
    h.checks->refreshDocuments(true);
    h.checks->refreshDocuments(false);
    EXPECT_EQ(h.scheduler.pendingWork(), 1u);
    h.scheduler.finishAll();
    EXPECT_EQ(h.documentProbes, 2);
    EXPECT_EQ(h.checks->documentsGranted, c.answer);
    const QStringList statuses = h.events.filter("status ");
    EXPECT_EQ(statuses, (QStringList{"status 等待系统确认…请手动允许 Halvix 访问文稿目录。",
                                     QStringLiteral("status ") + c.message}));
    EXPECT_EQ(h.events.contains("close guide documents"), c.answer == true);
  }
}

TEST(PermissionChecks, DocumentsWatchdogMarksUnknownUntilTheProbeEnds) {
  Harness h;
  h.checks->documentsGranted = true;
  h.checks->refreshDocuments(false);
  const auto late = h.scheduler.runHeld();
  h.scheduler.advance(8.0);
  EXPECT_TRUE(h.checks->documentsCheckTimedOut);
  EXPECT_EQ(h.checks->documentsGranted, TriState{});
  EXPECT_TRUE(h.checks->checkingDocuments);
  late();
  EXPECT_FALSE(h.checks->documentsCheckTimedOut);
  EXPECT_EQ(h.checks->documentsGranted, TriState{true});
}

TEST(PermissionChecks, MonitorTicksNeverQueueAHostCheckAndSkipUnknownDocuments) {
  Harness h;
  h.checks->startPermissionMonitoring();
  EXPECT_TRUE(h.checks->monitoring());
  h.checks->startPermissionMonitoring();
  EXPECT_EQ(h.scheduler.pendingWork(), 2u) << "the first start refreshes once; a second start is ignored";
  // The host is still running at the tick: only the probe is asked again, and Documents is unknown.
  h.scheduler.advance(2.0);
  EXPECT_FALSE(h.checks->permissionRefreshPending);
  EXPECT_TRUE(h.checks->applicationPermissionRefreshPending);
  EXPECT_EQ(h.documentProbes, 0);
  h.scheduler.finishAll();
  // With Documents known and nothing running, a tick runs all three.
  h.checks->documentsGranted = false;
  const int hostRuns = h.hostRuns;
  h.scheduler.advance(2.0);
  h.scheduler.finishAll();
  EXPECT_EQ(h.hostRuns, hostRuns + 1);
  EXPECT_EQ(h.documentProbes, 1);
}

TEST(PermissionChecks, AMonitorNobodyStopsEndsAfterFiveMinutes) {
  Harness h;
  h.checks->startPermissionMonitoring();
  h.scheduler.finishAll();
  const int hostRuns = h.hostRuns;
  for (int tick = 1; tick < PermissionChecks::kMonitorTickLimit; ++tick) {
    h.scheduler.advance(PermissionChecks::kMonitorSeconds);
    h.scheduler.finishAll();
  }
  EXPECT_TRUE(h.checks->monitoring());
  h.scheduler.advance(PermissionChecks::kMonitorSeconds);
  h.scheduler.finishAll();
  EXPECT_FALSE(h.checks->monitoring()) << "300 s of ticks";
  EXPECT_EQ(h.hostRuns, hostRuns + PermissionChecks::kMonitorTickLimit);
  EXPECT_EQ(h.scheduler.activeTimers(), 0u);
  // Started again (the user went back to System Settings), it gets a whole period anew.
  h.checks->startPermissionMonitoring();
  h.scheduler.advance(PermissionChecks::kMonitorSeconds * (PermissionChecks::kMonitorTickLimit - 1));
  h.scheduler.finishAll();
  EXPECT_TRUE(h.checks->monitoring());
}

TEST(PermissionChecks, SystemSettingsComingAndGoing) {
  Harness h;
  // Quitting while no monitor runs changes nothing.
  h.checks->applicationTerminated("com.apple.systempreferences");
  EXPECT_TRUE(h.events.isEmpty());
  // Another application, or the window hidden, starts no monitor.
  h.checks->applicationActivated("com.apple.finder", true);
  h.checks->applicationActivated("com.apple.systempreferences", false);
  EXPECT_FALSE(h.checks->monitoring());
  h.checks->applicationActivated("com.apple.systempreferences", true);
  EXPECT_TRUE(h.checks->monitoring());
  h.scheduler.finishAll();
  h.events.clear();
  h.checks->applicationTerminated("com.apple.systempreferences.extra");
  EXPECT_TRUE(h.checks->monitoring());
  h.checks->applicationTerminated("com.apple.systempreferences");
  EXPECT_FALSE(h.checks->monitoring());
  EXPECT_EQ(h.scheduler.activeTimers(), 2u) << "only the two watchdogs of the rerun";
  EXPECT_EQ(h.events.mid(0, 2), (QStringList{"background", "redaction"}));
  EXPECT_EQ(h.scheduler.pendingWork(), 3u) << "Documents, probe, host";
}

TEST(PermissionChecks, NothingLandsOnceTheChecksAreGone) {
  Harness h;
  h.checks->refreshDesktopPermissions();
  h.checks->startPermissionMonitoring();
  auto held = h.scheduler.runHeld();
  h.checks.reset();
  held();
  h.scheduler.advance(10);
  h.scheduler.finishAll();
  SUCCEED();
}

// The launcher's own scheduler: real threads and Qt timers running on the desktop's clock. At a thousand times
// the speed the 8-second watchdog and 2-second ticks come within milliseconds; at real speed none of the waits
// below (5 s) would see them.
TEST(PermissionChecksOnTheStandardScheduler, WatchdogAndMonitorRunOnTheDesktopsTime) {
  ensureApplication();
  plat::install(plat::sim::Desktop::from_json(R"({"clock": {"scale": 1000}})"));
  const std::unique_ptr<CheckScheduler> scheduler = CheckScheduler::standard();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> hostRuns = 0;
  std::atomic<bool> hostOnMainThread = false;
  QThread* const mainThread = QThread::currentThread();
  PermissionCheckSeams seams;
  seams.applicationProbe = [] { return PermissionMap{{"accessibility", true}, {"screenCapture", true}}; };
  seams.hostRun = [&] {
    if (QThread::currentThread() == mainThread) hostOnMainThread = true;
    // The first run answers only when the test says so; later ones at once.
    if (hostRuns++ == 0) released.wait();
    return std::optional<QJsonObject>(kHostDeniesScreen);
  };
  seams.documentsProbe = [] { return TriState(true); };
  PermissionChecks checks(*scheduler, seams, PermissionCheckView{}, false);

  checks.refreshHelperPermissions();
  ASSERT_TRUE(QTest::qWaitFor([&] { return checks.permissionCheckTimedOut; }, 5000));
  EXPECT_TRUE(checks.checkingPermissions);
  release.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !checks.checkingPermissions; }, 5000));
  EXPECT_FALSE(checks.permissionCheckTimedOut);
  EXPECT_EQ(checks.desktopPermissions, (PermissionMap{{"accessibility", true}, {"screenCapture", false}}));

  checks.startPermissionMonitoring();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hostRuns >= 5; }, 5000)) << "monitor ticks every 2 s of desktop time";
  checks.stopPermissionMonitor();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !checks.checkingPermissions; }, 5000));
  const int stopped = hostRuns;
  QTest::qWait(100);  // a hundred seconds of desktop time
  EXPECT_EQ(hostRuns, stopped);
  EXPECT_FALSE(hostOnMainThread);
}

// A cancelled timer stops at once, also where its deferred deletion has not run yet (plain event processing,
// as outside the application's own loop) and after its scheduler is gone.
TEST(StandardScheduler, ACancelledTimerNeverFiresAgain) {
  ensureApplication();
  plat::install(plat::sim::Desktop::from_json(R"({"clock": {"scale": 1000}})"));
  auto scheduler = CheckScheduler::standard();
  int ticks = 0;
  const CheckScheduler::TimerId id = scheduler->every(2, [&] { ++ticks; });
  const auto processFor = [](std::chrono::milliseconds period) {
    const auto end = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 30000));
  scheduler->cancel(id);
  const int cancelledAt = ticks;
  processFor(std::chrono::milliseconds(50));
  EXPECT_EQ(ticks, cancelledAt);
  scheduler.reset();
  processFor(std::chrono::milliseconds(50));
  EXPECT_EQ(ticks, cancelledAt);
}
