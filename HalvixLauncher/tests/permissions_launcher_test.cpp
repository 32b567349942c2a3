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
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"
#include "shell/ShellStatusViews.h"
#include "shell/core/LifecycleTexts.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_PERMISSIONS_SCRATCH";
const QStringList kStatus{"app-control", "--action", "status"};

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

std::vector<QStringList> loggedArguments() {
  std::vector<QStringList> calls;
  for (const QJsonObject& entry : bundle().logged()) {
    QStringList arguments;
    for (const QJsonValue& value : entry.value("argv").toArray()) arguments << value.toString();
    if (!arguments.isEmpty()) arguments.removeFirst();
    calls.push_back(arguments);
  }
  return calls;
}

int callsOf(const QStringList& arguments) {
  int count = 0;
  for (const QStringList& call : loggedArguments()) count += call == arguments ? 1 : 0;
  return count;
}

QJsonArray replyOnly(const QString& json, int exitStatus = 0) { return {answer({out(json)}, exitStatus)}; }

// One launcher of this bundle. The launcher's own grants and Documents are set by the test; the desktop host is
// the real one, reading the description the test wrote.
struct Launcher {
  explicit Launcher(const QJsonArray& commands, PermissionMap launcherGrants = {{"accessibility", true}, {"screenCapture", true}}) {
    bundle().writeScenario(commands);
    std::error_code ignored;
    fs::remove(bundle().scratch() / "calls.log", ignored);
    LauncherEnvironment environment;
    environment.areas = LauncherAreaFactory::standard();
    environment.areas.lifecycle = [](LauncherHost& host) { return std::make_unique<LifecycleController>(host, [] {}); };
    environment.areas.machineSettings = [this, launcherGrants](LauncherHost& host) {
      PermissionControllerSeams seams = PermissionControllerSeams::standard();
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
    delegate->applicationDidFinishLaunching();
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
  // Only status checks ran (the launch's history preload and device and redaction reads aside): the already-on
  // answer sends no command.
  const QList<QStringList> launchReads{{"mobile-status"}, {"app-control", "--action", "privacy-status"}};
  for (const QStringList& call : loggedArguments()) {
    if (call.value(0) != QLatin1String("app-history") && !launchReads.contains(call)) EXPECT_EQ(call, kStatus);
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
