// The permission section end to end: the real delegate, lifecycle and machine settings (offscreen) in a temporary
// bundle with the fake halvix-cli and the real halvix-desktop answering for a simulated desktop. This test
// program places itself in that bundle's Contents/MacOS first, so the launcher finds both programs exactly as the
// installed application does.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QSettings>
#include <QTest>

#include "KitTestSupport.h"
#include "LauncherComposition.h"
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"
#include "shell/ShellStatusViews.h"
#include "shell/core/LifecycleTexts.h"
#include "shell/core/MainQueue.h"
#include "support/HostRunsBundle.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"
#include "support/LaunchSteps.h"

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_PERMISSIONS_SCRATCH";
const QStringList kStatus{"app-control", "--action", "status"};

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

std::vector<QStringList> loggedArguments() { return bundle().loggedArguments(); }
int callsOf(const QStringList& arguments) { return bundle().callsOf(arguments); }

// One launcher of this bundle. The launcher's own grants and Documents are set by the test; the desktop host is
// the real one, reading the description the test wrote.
struct Launcher {
  // `bundlePath`: where the launcher believes it runs from (empty: this bundle).
  explicit Launcher(const QJsonArray& commands, PermissionMap launcherGrants = {{"accessibility", true}, {"screenCapture", true}},
                    const QString& bundlePath = {}) {
    bundle().writeScenario(commands);
    std::error_code ignored;
    fs::remove(bundle().scratch() / "calls.log", ignored);
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.areas.lifecycle = [](LauncherHost& host) { return std::make_unique<LifecycleController>(host, [] {}); };
    environment.areas.machineSettings = [this, launcherGrants, bundlePath](LauncherHost& host) {
      PermissionControllerSeams seams = PermissionControllerSeams::standard();
      if (!bundlePath.isEmpty()) seams.bundlePath = bundlePath;
      seams.checks.applicationProbe = [this, launcherGrants] {
        ++probes;
        return launcherGrants;
      };
      seams.checks.documentsProbe = [] { return TriState(true); };
      seams.openUrl = [this](const QUrl& url) {
        openedUrls << url.toString();
        return openSucceeds;
      };
      return std::make_unique<MachineSettingsController>(host, std::move(seams));
    };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(QString::fromStdString((bundle().tmp() / "defaults.ini").string()),
                                                       QSettings::IniFormat);
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    testing_support::launchAndWaitForFirstFrame(*delegate);
  }

  LifecycleController& lifecycle() { return static_cast<LifecycleController&>(delegate->lifecycle()); }
  PermissionsController& permissions() {
    return static_cast<MachineSettingsController&>(delegate->machineSettings()).permissions();
  }
  PermissionChecks& checks() { return permissions().permissionChecks(); }
  const SettingsPageControls& page() { return delegate->settingsControls(); }
  QWidget* sheet() { return SheetHost::attachedSheet(delegate->window()); }
  QString statusLine() { return page().status->text(); }
  bool settled() {
    return !lifecycle().checkingBackground && !delegate->isOperating() && !checks().checkingPermissions &&
           !checks().checkingApplicationPermissions && !checks().checkingDocuments;
  }
  bool waitSettled() { return QTest::qWaitFor([this] { return settled(); }, 30000); }
  bool waitForSheet() { return QTest::qWaitFor([this] { return sheet() != nullptr; }, 30000); }
  void answerSheet(bool primary) { SheetHost::endSheet(sheet(), primary ? 1000 : 1001); }
  // The sheet's message: its last wrapping label (the title comes first).
  QString sheetMessage() {
    const auto labels = sheet()->findChildren<WrappingLabel*>();
    return labels.isEmpty() ? QString() : labels.last()->text();
  }

  int probes = 0;
  bool openSucceeds = true;
  QStringList openedUrls;
  std::unique_ptr<HalvixLauncher> delegate;
};

void writeDesktop(const std::string& json) {
  const fs::path description = bundle().scratch() / "desktop.json";
  std::ofstream(description) << json;
  setenv("HALVIX_SIM_DESKTOP", description.c_str(), 1);
}

const QString kAllOn = QStringLiteral(R"({"running":true,"desktopEnabled":true,"commandsEnabled":true})");

class Permissions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  void SetUp() override { writeDesktop(R"({"permissions":{"accessibility":true,"screenCapture":true}})"); }
  ReduceMotionScope still{true};
};

}  // namespace

TEST_F(Permissions, RealHostDeniedScreenRecordingWhileTheLauncherIsGranted) {
  writeDesktop(R"({"permissions":{"accessibility":true,"screenCapture":false}})");
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))});
  ASSERT_TRUE(launcher.waitSettled());
  EXPECT_EQ(launcher.checks().desktopPermissions, (PermissionMap{{"accessibility", true}, {"screenCapture", false}}));
  EXPECT_TRUE(launcher.statusLine().startsWith(permissionHintText(7))) << launcher.statusLine().toStdString();
  const ShellStatusViews& views = launcher.delegate->statusViews();
  EXPECT_EQ(views.readinessCount->text(), "4/5");
  EXPECT_EQ(views.readinessTitle->text(), "当前检查通过");
  EXPECT_EQ(views.readinessMeter->accessibleName(), "当前检查通过 4 项，共 5 项");
  // The rows show the launcher's own grants.
  EXPECT_EQ(launcher.page().screenCaptureButton->accessibleName(), "屏幕录制（共享屏幕）：已开启 · 前往设置…");
  EXPECT_EQ(launcher.page().desktopButton->accessibleName(), "桌面控制：已开启 · 查看状态…");
}

TEST_F(Permissions, AllPassedReadsFiveOfFiveAndHintThirteen) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))});
  ASSERT_TRUE(launcher.waitSettled());
  EXPECT_TRUE(launcher.statusLine().startsWith(permissionHintText(13)));
  EXPECT_EQ(launcher.delegate->statusViews().readinessCount->text(), "5/5");
  EXPECT_EQ(launcher.page().recheckPermissionsButton->label(), "刷新权限");
  EXPECT_TRUE(launcher.page().recheckPermissionsButton->isEnabled());
  EXPECT_TRUE(launcher.page().permissionToggles.value("screenCapture")->isChecked());
}

TEST_F(Permissions, CapabilityRepliesThroughTheBackend) {
  const QString off = QStringLiteral(R"({"running":true,"desktopEnabled":false,"commandsEnabled":false})");
  const QStringList enableDesktop{"app-control", "--action", "enable-desktop"};
  const QStringList disableDesktop{"app-control", "--action", "disable-desktop"};
  const QStringList enableCommands{"app-control", "--action", "enable-commands"};
  const QString unconfirmed = lifecycleErrorLine("APP_CONTROL_UNCONFIRMED");
  const struct {
    const char* name;
    QString status;
    QStringList argv;
    QJsonArray answers;
    QString updateStatus;
    bool checksRun;
  } cases[] = {
      {"enabled", off, enableDesktop, replyOnly(R"({"desktopEnabled":true})"), "桌面控制已开启；后台已按需重启，正在复查权限。", true},
      {"already enabled", off, enableCommands, replyOnly(R"({"commandsEnabled":true,"alreadyEnabled":true})"),
       "命令执行已开启；后台未重启，正在复查权限。", true},
      {"true as text", off, enableDesktop, replyOnly(R"({"desktopEnabled":"true"})"), unconfirmed, false},
      {"key missing", off, enableDesktop, replyOnly(R"({})"), unconfirmed, false},
      {"busy", off, enableDesktop, {answer({err("halvix: APP_CONTROL_BUSY: busy\n")}, 1)},
       lifecycleErrorLine("APP_CONTROL_BUSY"), true},
      {"disabled", kAllOn, disableDesktop, replyOnly(R"({"desktopEnabled":false})"), "桌面控制已关闭；正在复查后台状态。", true},
      {"disable answered true", kAllOn, disableDesktop, replyOnly(R"({"desktopEnabled":true})"), unconfirmed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(c.status)), scripted(c.argv, c.answers)});
    ASSERT_TRUE(launcher.waitSettled());
    const bool enable = c.argv[2].startsWith("enable");
    const bool desktop = c.argv[2].endsWith("desktop");
    if (enable) {
      desktop ? launcher.permissions().enableDesktopCapability() : launcher.permissions().enableCommandsCapability();
    } else {
      launcher.permissions().disableCapability(desktop ? "desktop" : "commands");
    }
    ASSERT_TRUE(launcher.waitForSheet());
    const int probesBefore = launcher.probes;
    launcher.answerSheet(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(c.argv) == 1; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.delegate->isOperating(); }, 30000));
    ASSERT_TRUE(launcher.waitSettled());
    EXPECT_EQ(launcher.page().updateStatus->text(), c.updateStatus);
    EXPECT_EQ(launcher.probes > probesBefore, c.checksRun);
    EXPECT_EQ(callsOf(c.argv), 1);
  }
}

TEST_F(Permissions, AlreadyOnDialogRechecksWithoutACommandAndFlipsDuringACheckArePutBack) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))});
  ASSERT_TRUE(launcher.waitSettled());
  launcher.permissions().enableDesktopCapability();
  ASSERT_TRUE(launcher.waitForSheet());
  EXPECT_TRUE(launcher.sheetMessage().startsWith("已授权的云端会话可以请求打开、观察和操作这台 Mac 上的 App。"));
  const int statusCalls = callsOf(kStatus);
  launcher.answerSheet(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(kStatus) > statusCalls; }, 30000));
  ASSERT_TRUE(launcher.waitSettled());
  // Only status checks of the background ran (the launch's other checks aside): the already-on answer sends no
  // command.
  for (const QStringList& call : loggedArguments()) {
    if (call.value(0) == QLatin1String("app-control") && call.value(2) != QLatin1String("privacy-status")) {
      EXPECT_EQ(call, kStatus);
    }
  }

  // The user flips the desktop switch off while the background is being checked: it reads on again and nothing runs.
  launcher.permissions().recheckPermissions();
  ASSERT_TRUE(launcher.lifecycle().checkingBackground);
  CompactSwitch* toggle = launcher.page().permissionToggles.value("desktop");
  toggle->setChecked(false);
  launcher.permissions().togglePermission(3);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_FALSE(toggle->isEnabled());
  EXPECT_EQ(launcher.sheet(), nullptr);
  ASSERT_TRUE(launcher.waitSettled());
}

TEST_F(Permissions, SwitchesResynchroniseAndAFailedSettingsOpenStartsNothing) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))}, {{"accessibility", false}, {"screenCapture", true}});
  ASSERT_TRUE(launcher.waitSettled());
  CompactSwitch* accessibility = launcher.page().permissionToggles.value("accessibility");
  // The settings pane cannot be opened: no guide, no monitor, and no user-initiated Documents check.
  launcher.openSucceeds = false;
  accessibility->setChecked(true);
  launcher.permissions().togglePermission(0);
  EXPECT_FALSE(accessibility->isChecked());
  launcher.permissions().requestDocuments();
  EXPECT_EQ(launcher.permissions().actionStatusMessage, "无法打开设置。请在系统设置 → 隐私与安全性中手动查找对应权限。");
  EXPECT_FALSE(launcher.checks().monitoring());
  EXPECT_FALSE(launcher.checks().checkingDocuments);
  EXPECT_EQ(launcher.permissions().permissionDragGuide(), nullptr);
  EXPECT_EQ(launcher.openedUrls, (QStringList{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
                                              "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"}));

  // Opened: the guide for the denied permission and the monitor; the guide closes once it is granted.
  launcher.openSucceeds = true;
  launcher.permissions().openAccessibilitySettings();
  EXPECT_TRUE(launcher.permissions().permissionSettingsVisited);
  EXPECT_TRUE(launcher.checks().monitoring());
  ASSERT_NE(launcher.permissions().permissionDragGuide(), nullptr);
  EXPECT_EQ(launcher.permissions().permissionDragGuide()->heading(), "拖入上方的权限列表");
  EXPECT_EQ(launcher.permissions().permissionDragGuideKey, QString("accessibility"));
  launcher.checks().setApplicationProbe([] { return PermissionMap{{"accessibility", true}, {"screenCapture", true}}; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.permissions().permissionDragGuide() == nullptr; }, 30000));
  EXPECT_FALSE(launcher.permissions().permissionDragGuideKey.has_value());
  launcher.delegate->machineSettings().stopPermissionMonitor();
  EXPECT_FALSE(launcher.checks().monitoring());
}

// ---- The desktop around the launcher ------------------------------------------------------------------------------

namespace {

const char kSettingsProcess[] =
    R"({"pid": 4194700, "executable": "/System/Applications/System Settings.app/Contents/MacOS/System Settings",
        "app": {"name": "System Settings", "bundleId": "com.apple.systempreferences"}})";

std::string launchSettings() {
  return std::string(R"({"launch": {"takesFront": true, "process": )") + kSettingsProcess + "}}";
}

// The launcher's in-process desktop. A change returns once the launcher has been told of it: the test's own
// observer has seen it, and what the launcher queued on the main queue has run. The workspace hands each notice
// to its observers in the order they registered, so the test's observer registers at the first change, when the
// launcher (which registers at its launch) exists: once the test's has the notice, the launcher's has had it too.
class DesktopDriver {
 public:
  explicit DesktopDriver(const std::string& description) : desktop(plat::sim::Desktop::from_json(description)) {
    plat::install(desktop);
  }
  ~DesktopDriver() {
    if (token) desktop->workspace_notices().remove_observer(token);
  }

  void apply(const std::string& change) {
    if (!token) token = desktop->workspace_notices().add_observer([this](const plat::WorkspaceNotice&) { ++notices; });
    const int before = notices;
    desktop->apply(change);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices > before; }, 30000)) << change;
    bool handled = false;
    postToMainQueue([&handled] { handled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 30000));
  }

  std::shared_ptr<plat::sim::Desktop> desktop;

 private:
  std::atomic<int> notices = 0;
  std::uint64_t token = 0;
};

}  // namespace

TEST_F(Permissions, SystemSettingsInFrontStartsTheMonitorAndItsQuitRunsTheFourChecks) {
  DesktopDriver desktop("{}");
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))});
  ASSERT_TRUE(launcher.waitSettled());

  desktop.apply(R"({"launch": {"takesFront": true, "process": {"pid": 4194701, "executable": "/Applications/Editor.app/Contents/MacOS/Editor",
                                                              "app": {"name": "Editor", "bundleId": "com.example.editor"}}}})");
  EXPECT_FALSE(launcher.checks().monitoring()) << "another application";
  desktop.apply(launchSettings());
  EXPECT_TRUE(launcher.checks().monitoring());
  const int statusCalls = callsOf(kStatus);
  desktop.apply(R"({"quit": 4194700})");
  EXPECT_FALSE(launcher.checks().monitoring());
  ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(kStatus) == statusCalls + 1; }, 30000)) << "the background re-read";
  ASSERT_TRUE(launcher.waitSettled());

  // With the main window hidden System Settings starts no monitor, and its quit then changes nothing.
  launcher.delegate->window()->hide();
  desktop.apply(launchSettings());
  EXPECT_FALSE(launcher.checks().monitoring());
  desktop.apply(R"({"quit": 4194700})");
  EXPECT_FALSE(launcher.lifecycle().checkingBackground);
  EXPECT_FALSE(launcher.checks().checkingPermissions);
  EXPECT_EQ(callsOf(kStatus), statusCalls + 1);
}

TEST_F(Permissions, TheGuideFollowsSystemSettingsOnTheDesktopsScreenAndItsDropStartsTheMonitor) {
  // One screen with a menu bar and a 70-point Dock; System Settings' window in window-system coordinates.
  DesktopDriver desktop(std::string(R"({"displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "visibleInsets": {"top": 25, "bottom": 70}}],
      "processes": [)") + kSettingsProcess + R"(],
      "windows": [{"id": 500, "pid": 4194700, "bounds": [200, 100, 800, 600], "title": "隐私与安全性"}]})");
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))}, {{"accessibility", false}, {"screenCapture", true}});
  ASSERT_TRUE(launcher.waitSettled());
  launcher.permissions().openAccessibilitySettings();
  const QPointer<PermissionDragGuide> guide = launcher.permissions().permissionDragGuide();
  ASSERT_NE(guide, nullptr);
  // Centred 8 points below the window (its bottom is 200 points above the screen's bottom).
  EXPECT_EQ(guide->origin(), (GuideOrigin{600 - 231, 200 - 112 - 8}));

  // System Settings moves down: the guide follows, but stays 8 points above the Dock.
  desktop.desktop->apply(R"({"window": {"id": 500, "bounds": [300, 150, 800, 600]}})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return guide->origin() == GuideOrigin{700 - 231, 70 + 8}; }, 30000))
      << guide->origin().x << ", " << guide->origin().y;

  // The user comes back to the launcher: the monitor stops, the guide stays.
  launcher.delegate->applicationDidBecomeActive();
  EXPECT_FALSE(launcher.checks().monitoring());
  ASSERT_TRUE(launcher.waitSettled());
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->isVisible());
  // A drag of the tile onto the menu bar leaves it open...
  guide->dragView()->onDragEnd(true, 100, 890);
  EXPECT_TRUE(guide->isVisible());
  EXPECT_FALSE(launcher.checks().monitoring());
  // ...onto System Settings it closes, starts the monitor and checks at once.
  const int probes = launcher.probes;
  guide->dragView()->onDragEnd(true, 700, 300);
  EXPECT_EQ(launcher.permissions().permissionDragGuide(), nullptr);
  EXPECT_TRUE(launcher.checks().monitoring());
  EXPECT_TRUE(launcher.checks().checkingPermissions);
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.probes > probes; }, 30000));
  ASSERT_TRUE(launcher.waitSettled());

  // Closing the main window closes a guide and stops the monitor.
  launcher.permissions().openAccessibilitySettings();
  ASSERT_NE(launcher.permissions().permissionDragGuide(), nullptr);
  launcher.delegate->window()->close();
  EXPECT_EQ(launcher.permissions().permissionDragGuide(), nullptr);
  EXPECT_FALSE(launcher.checks().monitoring());
  ASSERT_TRUE(launcher.waitSettled());
}

TEST_F(Permissions, NoGuideOutsideAnApplicationBundle) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kAllOn))}, {{"accessibility", false}, {"screenCapture", false}},
                    "/opt/halvix");
  ASSERT_TRUE(launcher.waitSettled());
  launcher.permissions().openAccessibilitySettings();
  launcher.permissions().openScreenCaptureSettings();
  EXPECT_TRUE(launcher.checks().monitoring());
  EXPECT_EQ(launcher.permissions().permissionDragGuide(), nullptr);
  launcher.delegate->machineSettings().stopPermissionMonitor();
  ASSERT_TRUE(launcher.waitSettled());
}

// ---- The real launcher ----------------------------------------------------------------------------------------------

namespace {

// A bundle of its own for the real launcher, with the fake backend's status and quit answers.
struct ScriptedHostBundle : HostRunsBundle {
  explicit ScriptedHostBundle(const std::string& hostBody) : HostRunsBundle(hostBody) {
    made.writeScenario(QJsonArray{scripted(kStatus, replyOnly(kAllOn)),
                                  scripted({"app-control", "--action", "quit"}, replyOnly("{}"))});
  }
  int statusCalls() const { return callsOf(kStatus); }
};

}  // namespace

TEST_F(Permissions, TheRealLauncherMonitorsWhileSystemSettingsIsInFrontAndRechecksWhenItQuits) {
  ScriptedHostBundle own(kRealHost);
  // System Settings comes to the front and quits when the test makes a file for it; the desktop's clock runs ten
  // times faster (less in a sanitizer build, where each host run takes seconds).
  const double clockScale = 10.0 / HALVIX_TEST_SLOWDOWN;
  const fs::path description = own.made.scratch() / "desktop.json";
  const fs::path log = own.made.scratch() / "desktop.log";
  const fs::path front = own.made.scratch() / "settings-front";
  const fs::path quit = own.made.scratch() / "settings-quit";
  std::ofstream(description) << R"({"rules": [{"on": {"file": ")" << front.string() << R"("}, "do": [)" << launchSettings()
                             << R"(]}, {"on": {"file": ")" << quit.string() << R"("}, "do": [{"quit": 4194700}]}]})";
  ChildProcess launcher({own.made.launcher().string()},
                        own.made.env({{"QT_QPA_PLATFORM", "offscreen"}, {"HALVIX_SIM_DESKTOP", description.string()},
                                      {"HALVIX_SIM_LOG", log.string()}, {"HALVIX_SIM_CLOCK_SCALE", std::to_string(clockScale)}}));
  // After the launch's own checks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return own.statusCalls() >= 1 && !own.hostRuns().empty(); }, 60000));
  std::ofstream(front) << "";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !desktopLog(log, "launch", launcher.pid()).empty(); }, 60000));
  // The monitor polls the host every 2 s of desktop time while System Settings is in front.
  const std::size_t atActivation = own.hostRuns().size();
  const int statusCalls = own.statusCalls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return own.hostRuns().size() >= atActivation + 3; }, 60000));
  // Its quit stops the polling and re-reads the background once. A host the monitor forked before the quit may
  // note itself only now, so the runs are told apart by when they were forked.
  std::ofstream(quit) << "";
  ASSERT_TRUE(QTest::qWaitFor([&] { return own.statusCalls() == statusCalls + 1; }, 60000));
  EXPECT_EQ(desktopLog(log, "quit", launcher.pid()).size(), 1u);
  const std::uint64_t afterQuit = bootTicksNow();
  QTest::qWait(1000 * HALVIX_TEST_SLOWDOWN);  // five monitor periods
  EXPECT_LE(own.runsStartedAfter(afterQuit), 1u) << "only the recheck's own host run";
  kill(launcher.pid(), SIGTERM);
  EXPECT_TRUE(launcher.finish(std::chrono::seconds(60)).exited);
}

TEST_F(Permissions, AHostStillRunningWhenTheLauncherQuitsIsEnded) {
  // A host that never answers (exec keeps its pid).
  ScriptedHostBundle own("exec sleep 600");
  ChildProcess launcher({own.made.launcher().string()}, own.made.env({{"QT_QPA_PLATFORM", "offscreen"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !own.hostRuns().empty(); }, 60000));
  const pid_t host = own.hostRuns().front().pid;
  ASSERT_TRUE(QTest::qWaitFor([&] { return own.statusCalls() >= 1; }, 60000));
  EXPECT_TRUE(processAlive(host));
  kill(launcher.pid(), SIGTERM);
  const ProcessResult result = launcher.finish(std::chrono::seconds(60));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !processAlive(host); }, 10000));
  if (processAlive(host)) kill(host, SIGKILL);
}

// Runs the tests from inside a bundle of their own holding the fake backend and the real desktop host.
int main(int argc, char** argv) {
  const auto copyHost = [](const fs::path& macos) {
    fs::copy_file(fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/halvix-desktop", macos / "halvix-desktop");
  };
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "permissions_launcher_test", {}, copyHost)) {
    return *status;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
