// The redaction row and page, the mobile rows, device wake and the Xcode authorisation end to end: the real
// delegate and machine settings (offscreen) in a temporary bundle with the fake halvix-cli, stand-in wake tools
// that log their arguments, and a hand-stepped scheduler for the wake's thread and its 60 s hint.
#include <gtest/gtest.h>
#include "home/FlightHomeController.h"
#include "home/core/FlightReadiness.h"
#include "support/QtPrinting.h"

#include <QComboBox>
#include <QJsonArray>
#include <QSettings>
#include <QTest>

#include "KitTestSupport.h"
#include "LauncherComposition.h"
#include "kit/CompactSwitch.h"
#include "kit/ConnectionStatusRow.h"
#include "kit/KitLabel.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"
#include "support/FakeCheckScheduler.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"
#include "support/LaunchSteps.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_MACHINE_ROWS_SCRATCH";
const QString kSimulatorId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

std::vector<QStringList> loggedArguments() { return bundle().loggedArguments(); }
int callsOf(const QStringList& arguments) { return bundle().callsOf(arguments); }

QJsonArray replies(std::initializer_list<const char*> texts) {
  QJsonArray answers;
  for (const char* text : texts) answers.append(answer({out(QString::fromUtf8(text))}));
  return answers;
}

QString readText(const fs::path& path) {
  std::ifstream file(path);
  return QString::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
}

// A stand-in tool at a test-only path: logs one line of its arguments, then exits with its status file's number.
fs::path writeTool(const std::string& name) {
  const fs::path tool = bundle().scratch() / name;
  const fs::path log = bundle().scratch() / (name + ".log");
  std::ofstream(tool) << "#!/bin/sh\necho \"$*\" >> '" << log.string() << "'\nexit $(cat '" << log.string()
                      << ".status' 2>/dev/null || echo 0)\n";
  fs::permissions(tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return tool;
}

struct Launcher {
  explicit Launcher(const QJsonArray& commands) {
    bundle().writeScenario(commands);
    std::error_code ignored;
    fs::remove(bundle().scratch() / "calls.log", ignored);
    xcrun = writeTool("xcrun");
    androidCli = writeTool("android");
    LauncherEnvironment environment;
    environment.areas = standardLauncherAreas();
    environment.areas.lifecycle = [](LauncherHost& host) { return std::make_unique<LifecycleController>(host, [] {}); };
    environment.areas.machineSettings = [this](LauncherHost& host) {
      PermissionControllerSeams seams = PermissionControllerSeams::standard();
      seams.checks.applicationProbe = [] { return PermissionMap{{"accessibility", true}, {"screenCapture", true}}; };
      seams.checks.hostRun = [] { return std::optional<QJsonObject>(); };
      seams.checks.documentsProbe = [] { return TriState(true); };
      seams.openUrl = [](const QUrl&) { return true; };
      MobileDeviceSeams mobile = MobileDeviceSeams::standard();
      mobile.scheduler = scheduler;
      mobile.now = [this] { return clock; };
      mobile.xcrunPath = QString::fromStdString(xcrun.string());
      mobile.openApplication = [this](const QString& path) {
        openedApplications << path;
        return true;
      };
      mobile.applicationPath = [](const QString& identifier) -> std::optional<QString> {
        if (identifier == QLatin1String("com.google.android.studio")) return QStringLiteral("/Applications/Android Studio.app");
        return std::nullopt;
      };
      mobile.chooseProject = [this](QWidget*, std::function<void(const std::optional<QString>&)> done) { done(chosenProject); };
      mobile.requestFolderBase = [this]() -> std::optional<QString> { return requestBase; };
      BrowserSeams browser = BrowserSeams::standard();
      browser.scheduler = scheduler;
      return std::make_unique<MachineSettingsController>(host, std::move(seams), std::move(browser), std::move(mobile));
    };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(QString::fromStdString((bundle().tmp() / "defaults.ini").string()),
                                                       QSettings::IniFormat);
    defaults = environment.defaults;
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    testing_support::launchAndWaitForFirstFrame(*delegate);
  }

  MachineSettingsController& settings() { return static_cast<MachineSettingsController&>(delegate->machineSettings()); }
  LifecycleController& lifecycle() { return static_cast<LifecycleController&>(delegate->lifecycle()); }
  ToolPrivacyFlow& privacy() { return settings().toolPrivacy().state(); }
  MobileDevicesController& mobile() { return settings().mobileDevices(); }
  const SettingsPageControls& page() { return delegate->settingsControls(); }
  QWidget* sheet() { return SheetHost::attachedSheet(delegate->window()); }
  bool privacySettled() {
    return !privacy().checkingToolPrivacy && !privacy().savingToolPrivacy && !lifecycle().checkingBackground &&
           !delegate->isOperating();
  }
  bool waitPrivacySettled() { return QTest::qWaitFor([this] { return privacySettled(); }, 30000); }
  bool waitMobileRead() { return QTest::qWaitFor([this] { return !mobile().status().checking; }, 30000); }
  QString hint() { return page().mobileStatusHint->text(); }
  QString rowStatus(PermissionRow* row) { return row->statusSubtitle()->text(); }

  std::shared_ptr<FakeCheckScheduler> scheduler = std::make_shared<FakeCheckScheduler>();
  double clock = 5000;
  fs::path xcrun, androidCli;
  QStringList openedApplications;
  std::optional<QString> chosenProject;
  std::optional<QString> requestBase;
  std::shared_ptr<QSettings> defaults;
  std::unique_ptr<HalvixLauncher> delegate;
};

const QStringList kPrivacyStatus{"app-control", "--action", "privacy-status"};
const QStringList kStatus{"app-control", "--action", "status"};
const char kOn[] =
    R"({"toolPrivacyEnabled":true,"toolPrivacyCategories":{"passwords":true,"tokens":true,"apiKeys":true,"privateKeys":true}})";
const char kRunningLoaded[] =
    R"({"running":true,"toolPrivacySupported":true,"toolPrivacyActive":true,
        "toolPrivacyActiveCategories":{"passwords":true,"tokens":true,"apiKeys":true,"privateKeys":true}})";

class MachineRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

}  // namespace

TEST_F(MachineRows, RedactionMasterSwitchSavesAgainstAFreshReadAndShowsTheActivation) {
  Launcher launcher(QJsonArray{
      scripted(kStatus, replies({kRunningLoaded})),
      scripted(kPrivacyStatus, replies({kOn})),
      scripted({"app-control", "--action", "disable-tool-privacy", "--expected-tool-privacy", "true"},
               replies({R"({"toolPrivacyEnabled":false,"activation":"restart_required","toolPrivacyActive":false})"})),
      scripted({"app-control", "--action", "set-tool-privacy-category", "--privacy-category", "tokens",
                "--privacy-enabled", "false", "--expected-privacy-enabled", "true"},
               QJsonArray{answer({err("halvix: PRIVACY_POLICY_CHANGED: changed elsewhere\n")}, 1)}),
  });
  ASSERT_TRUE(launcher.waitPrivacySettled());
  ToolPrivacyRow* row = launcher.page().toolPrivacyButton;
  EXPECT_EQ(launcher.rowStatus(row->details()), "已开启");
  EXPECT_TRUE(row->toggle()->isChecked());
  EXPECT_TRUE(row->toggle()->isEnabled());
  EXPECT_EQ(row->details()->accessibleName(), "工具结果脱敏：已开启 · 查看详情与配置…");
  // The flight home's readiness row reads the same state: switched on, and loaded by the running background.
  auto& home = static_cast<FlightHomeController&>(launcher.delegate->flightHomeArea());
  EXPECT_EQ(flightReadiness(home.readinessInputs()).rows.value("privacy"), (FlightRowStatus{"✓  已生效", true, false}));

  row->toggle()->click();
  EXPECT_EQ(launcher.page().toolPrivacyFeedback->text(), "正在核对本机脱敏设置…");
  ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf({"app-control", "--action", "disable-tool-privacy",
                                                    "--expected-tool-privacy", "true"}) == 1 && launcher.privacySettled(); },
                              30000));
  EXPECT_GE(callsOf(kPrivacyStatus), 3) << "launch, the change's own read, and the read after the save";
  EXPECT_EQ(launcher.page().toolPrivacyFeedback->text(), "设置已保存；当前后台需重启后加载。");
  EXPECT_FALSE(launcher.page().toolPrivacyFeedback->isHidden());
  // The fake answers every later read with the old state; the backend still has redaction loaded.
  EXPECT_TRUE(launcher.lifecycle().capabilities.toolPrivacyActive == true) << "restart_required keeps the load state";

  // The detail page: category switches on although the master switch was turned off; a refused save.
  launcher.settings().openToolPrivacyDetails();
  ToolPrivacyController& page = launcher.settings().toolPrivacy();
  EXPECT_FALSE(page.privacyPage()->isHidden());
  // The page (made when first shown, or once the window was up) carries the feedback given before.
  EXPECT_EQ(page.detailFeedback()->text(), "设置已保存；当前后台需重启后加载。");
  EXPECT_TRUE(page.detailFeedback()->isVisibleTo(page.privacyPage()));
  ASSERT_TRUE(launcher.waitPrivacySettled());
  CompactSwitch* tokens = page.categorySwitch("tokens");
  ASSERT_NE(tokens, nullptr);
  EXPECT_TRUE(tokens->isChecked());
  EXPECT_TRUE(tokens->isEnabled());
  tokens->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.detailFeedback()->text().startsWith("脱敏设置已被其他窗口更改"); }, 30000));
  EXPECT_EQ(launcher.page().toolPrivacyFeedback->text(), page.detailFeedback()->text()) << "both lines";
  EXPECT_EQ(page.detailFeedback()->textColor(), Palette::amber);
  EXPECT_EQ(launcher.page().toolPrivacyFeedback->textColor(), Palette::amber);
  ASSERT_TRUE(launcher.waitPrivacySettled());
  EXPECT_TRUE(tokens->isChecked()) << "the switch shows the stored state again";
  page.togglePrivacyCategory(1, true);  // already so: a plain feedback turns both lines back
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.detailFeedback()->text() == "本机设置已经是所选状态。"; }, 30000));
  EXPECT_EQ(page.detailFeedback()->textColor(), SystemColors::secondaryLabel);
  EXPECT_EQ(launcher.page().toolPrivacyFeedback->textColor(), SystemColors::secondaryLabel);
  EXPECT_TRUE(page.detailStatus()->text().startsWith("当前状态："));

  // Opening the page while a dialog sheet is shown does nothing.
  launcher.delegate->openShellSettings();
  launcher.settings().showPermissionActivationHelp();
  ASSERT_NE(launcher.sheet(), nullptr);
  launcher.settings().openToolPrivacyDetails();
  EXPECT_TRUE(page.privacyPage()->isHidden());
  SheetHost::endSheet(launcher.sheet(), 1000);
}

namespace {

QString mobileInventory(const fs::path& xcodeApp, const fs::path& androidCli) {
  return QStringLiteral(R"J({"ios":{"xcodeVersion":"Xcode 16.2","xcodeBridge":true,"inventoryAvailable":true,
      "developerDirectory":"%1/Contents/Developer","availableIOSVersions":["18.2"],
      "devices":[{"id":"%2","name":"iPhone 16","state":"Shutdown","version":"18.2"},
                 {"id":"1E2D3C4B-0000-4000-8000-000000000001","name":"iPad","state":"Booted","version":"18.2"}]},
    "android":{"adb":true,"androidCli":true,"emulator":true,"avds":["Pixel_8","Pixel_9"],
      "avdVersions":{"Pixel_8":"Android 15"},"runningEmulators":[],"androidCliPath":"%3",
      "emulatorVersion":"Android emulator version 35.2.10.0 (build_id 1)"}})J")
      .arg(QString::fromStdString(xcodeApp.string()), kSimulatorId, QString::fromStdString(androidCli.string()));
}

// Chooses an item of the shown device dialog's pop-up and its first button.
void chooseDevice(Launcher& launcher, int index) {
  auto* popUp = launcher.sheet()->findChild<QComboBox*>("devicePopUp");
  ASSERT_NE(popUp, nullptr);
  EXPECT_EQ(popUp->size(), QSize(400, 28));
  popUp->setCurrentIndex(index);
  SheetHost::endSheet(launcher.sheet(), 1000);
}

}  // namespace

TEST_F(MachineRows, MobileRowsWakeOnePerPlatformAndOpenTheSimulator) {
  const fs::path xcodeApp = bundle().scratch() / "Xcode.app";
  fs::create_directories(xcodeApp / "Contents/Developer/Applications/Simulator.app");
  const fs::path cli = bundle().scratch() / "android";
  Launcher launcher(QJsonArray{scripted({"mobile-status"}, replies({mobileInventory(xcodeApp, cli).toUtf8().constData()}))});
  ASSERT_TRUE(launcher.waitMobileRead());
  const SettingsPageControls& page = launcher.page();
  EXPECT_EQ(launcher.rowStatus(page.iosSimulatorButton), "运行中 1");
  EXPECT_EQ(launcher.rowStatus(page.androidSimulatorButton), "已发现 2 台");
  EXPECT_EQ(launcher.rowStatus(page.xcodePermissionButton), "已发现 · 待验证");
  EXPECT_EQ(shownToolTip(page.androidSimulatorButton->toolTip()), "2 台设备 · 模拟器 35.2.10.0");
  EXPECT_TRUE(launcher.hint().startsWith("Xcode 可用 iOS 版本：18.2。"));

  // A booted device opens the simulator application and runs nothing.
  launcher.mobile().showSimulatorDetails("ios");
  ASSERT_NE(launcher.sheet(), nullptr);
  EXPECT_EQ(callsOf({"mobile-status"}), 1) << "the dialog reuses the fresh inventory";
  chooseDevice(launcher, 2);
  EXPECT_EQ(launcher.openedApplications,
            QStringList{QString::fromStdString((xcodeApp / "Contents/Developer/Applications/Simulator.app").string())});
  EXPECT_EQ(launcher.scheduler->pendingWork(), 0u);

  // "请选择设备" still selected.
  launcher.mobile().showSimulatorDetails("ios");
  chooseDevice(launcher, 0);
  EXPECT_EQ(launcher.hint(), "请先选择要唤醒的设备。");

  // A shut-down device boots through xcrun; the iOS item is disabled meanwhile, Android stays usable.
  launcher.mobile().showSimulatorDetails("ios");
  chooseDevice(launcher, 1);
  EXPECT_TRUE(launcher.mobile().mobileWakeInProgress.contains("ios"));
  EXPECT_EQ(launcher.hint(), "正在唤醒所选设备；请等待结果，不要重复启动。");
  EXPECT_FALSE(page.mobileToggles["ios"]->toggle()->isEnabled());
  EXPECT_FALSE(page.iosSimulatorButton->isEnabled());
  EXPECT_TRUE(page.mobileToggles["android"]->toggle()->isEnabled());
  EXPECT_TRUE(page.androidSimulatorButton->isEnabled());
  launcher.mobile().wakeIOS(QJsonObject{{"id", kSimulatorId}, {"state", "Shutdown"}});
  EXPECT_EQ(launcher.scheduler->pendingWork(), 1u) << "one wake per platform";

  launcher.mobile().showSimulatorDetails("android");
  chooseDevice(launcher, 1);
  EXPECT_EQ(launcher.scheduler->pendingWork(), 2u) << "the platforms are independent";

  launcher.scheduler->advance(60.5);
  EXPECT_EQ(launcher.hint(), "唤醒仍在执行，结果待确认；请勿重复启动。");
  launcher.scheduler->finishOne();  // the iOS wake
  EXPECT_EQ(readText(bundle().scratch() / "xcrun.log"), "simctl boot " + kSimulatorId + "\n");
  EXPECT_EQ(launcher.hint(), "唤醒请求已完成，正在复查设备状态。");
  EXPECT_EQ(launcher.openedApplications.size(), 2) << "opened after the boot";
  EXPECT_FALSE(launcher.mobile().mobileWakeInProgress.contains("ios"));
  ASSERT_TRUE(launcher.waitMobileRead());
  EXPECT_EQ(callsOf({"mobile-status"}), 2) << "a forced read after the wake";

  std::ofstream(bundle().scratch() / "android.log.status") << "3";
  launcher.scheduler->finishOne();  // the Android wake
  EXPECT_EQ(readText(bundle().scratch() / "android.log"), "emulator start Pixel_8\n");
  EXPECT_EQ(launcher.hint(), "唤醒未确认，请检查设备状态后再操作。");
  ASSERT_TRUE(launcher.waitMobileRead());

  // Switching a view off persists and only re-renders; on again reads unforced (older than 300 s by now).
  page.mobileToggles["android"]->toggle()->click();
  EXPECT_EQ(launcher.defaults->value("mobileViewer.android"), QVariant(false));
  EXPECT_EQ(launcher.rowStatus(page.androidSimulatorButton), "查看已暂停");
  EXPECT_FALSE(page.androidSimulatorButton->isEnabled());
  launcher.mobile().showSimulatorDetails("android");
  EXPECT_EQ(launcher.sheet(), nullptr) << "a paused item opens no dialog";
  const int reads = callsOf({"mobile-status"});
  launcher.clock += 120;
  page.mobileToggles["android"]->toggle()->click();
  EXPECT_EQ(launcher.defaults->value("mobileViewer.android"), QVariant(true));
  EXPECT_FALSE(launcher.mobile().status().checking) << "reused within 300 s";
  launcher.clock += 300;
  page.mobileToggles["android"]->toggle()->click();
  page.mobileToggles["android"]->toggle()->click();
  ASSERT_TRUE(launcher.waitMobileRead());
  EXPECT_EQ(callsOf({"mobile-status"}), reads + 1);
}

TEST_F(MachineRows, AnAttachedEmulatorOpensAndroidStudioInstead) {
  const fs::path cli = bundle().scratch() / "android";
  QString inventory = mobileInventory(bundle().scratch() / "None.app", cli);
  inventory.replace(R"("runningEmulators":[])", R"("runningEmulators":[{"state":"device"}])");
  Launcher launcher(QJsonArray{scripted({"mobile-status"}, replies({inventory.toUtf8().constData()}))});
  ASSERT_TRUE(launcher.waitMobileRead());
  EXPECT_EQ(launcher.rowStatus(launcher.page().androidSimulatorButton), "运行中 1");
  launcher.mobile().wakeAndroid("Pixel_9");
  EXPECT_EQ(launcher.openedApplications, QStringList{"/Applications/Android Studio.app"});
  EXPECT_EQ(launcher.hint(), "已有模拟器运行或 ADB 状态待确认；请在 Android Studio 中选择设备，避免重复启动。");
  EXPECT_EQ(launcher.scheduler->pendingWork(), 0u);
  launcher.mobile().openSelectedXcode(true);
  EXPECT_EQ(launcher.hint(), "未找到模拟器窗口，请检查 Xcode 安装。") << "no candidate exists as a folder";
}

TEST_F(MachineRows, EachXcodeAuthorisationMakesANewPrivateFolderAndMapsTheExitStatus) {
  const fs::path base = bundle().scratch() / "private-tmp";
  fs::create_directories(base);
  fs::permissions(base, fs::perms::owner_all);
  const fs::path project = bundle().scratch() / "App.xcodeproj";
  std::ofstream(project) << "{}";
  Launcher launcher(QJsonArray{
      scripted({"mobile-status"}, replies({R"({"ios":{"xcodeVersion":"Xcode 16.2","xcodeBridge":true}})"})),
      QJsonObject{{"argv_prefix", QJsonArray{"mobile-xcode", "--action", "authorize"}},
                  {"answers", QJsonArray{answer({}, 0), answer({}, 1)}}},
  });
  launcher.chosenProject = QString::fromStdString(project.string());
  launcher.requestBase = QString::fromStdString(base.string());
  ASSERT_TRUE(launcher.waitMobileRead());
  PermissionRow* row = launcher.page().xcodePermissionButton;

  launcher.mobile().showXcodeDetails();
  ASSERT_NE(launcher.sheet(), nullptr);
  SheetHost::endSheet(launcher.sheet(), 1001);  // "选择项目并请求授权"
  EXPECT_TRUE(launcher.mobile().requestingXcodePermission);
  EXPECT_EQ(launcher.rowStatus(row), "请求中…");
  EXPECT_FALSE(row->isEnabled());
  launcher.mobile().requestXcodePermission();  // refused while one runs
  ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.mobile().requestingXcodePermission; }, 30000));
  EXPECT_EQ(launcher.rowStatus(row), "授权待验证");
  EXPECT_TRUE(row->isEnabled());
  EXPECT_TRUE(launcher.hint().startsWith("Xcode 已响应所选项目的请求。"));

  launcher.mobile().requestXcodePermission();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.mobile().requestingXcodePermission; }, 30000));
  EXPECT_EQ(launcher.rowStatus(row), "已发现 · 待验证");
  EXPECT_TRUE(launcher.hint().startsWith("Xcode 请求尚未确认。"));

  QStringList folders;
  for (const QStringList& call : loggedArguments()) {
    if (call.value(0) != QLatin1String("mobile-xcode")) continue;
    ASSERT_EQ(call.size(), 7);
    EXPECT_EQ(call.mid(0, 5), (QStringList{"mobile-xcode", "--action", "authorize", "--file",
                                           QString::fromStdString(fs::canonical(project).string())}));
    EXPECT_EQ(call[5], "--folder");
    folders << call[6];
  }
  ASSERT_EQ(folders.size(), 2);
  EXPECT_NE(folders[0], folders[1]);
  for (const QString& folder : folders) {
    EXPECT_TRUE(folder.startsWith(QString::fromStdString(base.string()) + "/halvix-xcode-permission-"));
    struct stat info {};
    ASSERT_EQ(::stat(folder.toUtf8().constData(), &info), 0) << "the folders stay";
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }

  launcher.requestBase.reset();
  launcher.mobile().requestXcodePermission();
  EXPECT_FALSE(launcher.mobile().requestingXcodePermission);
  EXPECT_TRUE(launcher.page().status->text().endsWith("无法创建 Xcode 授权请求目录，请检查本机临时目录。"));
}

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "machine_rows_launcher_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
