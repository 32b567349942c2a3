// The launcher's lifecycle end to end: the real delegate and lifecycle controller (offscreen) running the fake
// halvix-cli of a temporary bundle. This test program places itself in that bundle's Contents/MacOS first, so
// the launcher finds the bundle (and its backend) exactly as the installed application does; dialogs and the
// update alert are answered by the tests.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/Badge.h"
#include "kit/Dialog.h"
#include "kit/KitLabel.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "LauncherComposition.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"
#include "relay/PlaceholderPairing.h"
#include "shell/PlaceholderAreas.h"
#include "shell/FlightSidebarView.h"
#include "shell/ShellSidebar.h"
#include "shell/ShellViews.h"
#include "shell/core/InstanceChannel.h"
#include "shell/core/LifecycleTexts.h"
#include "shell/core/QuitHelper.h"
#include "support/CountingHome.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"
#include "support/LaunchSteps.h"

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_LIFECYCLE_SCRATCH";
const QStringList kStatus{"app-control", "--action", "status"};
const QStringList kQuit{"app-control", "--action", "quit"};

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }


QJsonArray failure(const QString& code, int exitStatus = 1) {
  return {answer({err(QStringLiteral("halvix: %1: failed\n").arg(code))}, exitStatus)};
}

QJsonArray heldUntil(const fs::path& file, const QString& json) { return {answer({waitForFile(file), out(json)})}; }

void touch(const fs::path& file) { std::ofstream(file) << "go"; }

const QString kRunning = QStringLiteral(R"({"running":true,"canStart":false})");

std::vector<QStringList> loggedArguments() { return bundle().loggedArguments(); }

int callsOf(const QStringList& arguments) { return bundle().callsOf(arguments); }

// A settings area whose redaction epoch and busy flags the test sets.
struct SettingsKnobs {
  int privacyEpoch = 0;
  bool requestingXcode = false;
  std::optional<QString> preparingBrowser;
  int permissionHints = 0;
};

class KnobSettings : public PlaceholderMachineSettings {
 public:
  KnobSettings(LauncherHost& host, SettingsKnobs& knobs) : PlaceholderMachineSettings(host), knobs(knobs) {}
  int privacyMutationEpoch() const override { return knobs.privacyEpoch; }
  bool requestingXcodePermission() const override { return knobs.requestingXcode; }
  std::optional<QString> preparingBrowser() const override { return knobs.preparingBrowser; }
  void updatePermissionHint() override { ++knobs.permissionHints; }

 private:
  SettingsKnobs& knobs;
};

class KnobPairing : public PlaceholderPairing {
 public:
  explicit KnobPairing(bool codeActive) : codeActive(codeActive) {}
  bool pairingCodeActive() const override { return codeActive; }

 private:
  bool codeActive;
};

// One launcher of this bundle with the real lifecycle; `terminated` records that the application ended.
struct Launcher {
  explicit Launcher(const QJsonArray& commands, LaunchFlavour flavour = {}, bool pairingCodeActive = false,
                    int watchdogMs = 10000) {
    bundle().writeScenario(commands);
    std::error_code ignored;
    fs::remove(bundle().scratch() / "calls.log", ignored);
    fs::remove(bundle().scratch() / "started", ignored);
    LauncherEnvironment environment;
    environment.flavour = std::move(flavour);
    environment.areas = standardLauncherAreas();
    environment.areas.lifecycle = [this](LauncherHost& host) {
      return std::make_unique<LifecycleController>(host, [this] { ++terminated; });
    };
    environment.areas.machineSettings = [this](LauncherHost& host) { return std::make_unique<KnobSettings>(host, knobs); };
    environment.areas.pairing = [pairingCodeActive](LauncherHost&) { return std::make_unique<KnobPairing>(pairingCodeActive); };
    environment.areas.flightHome = [this](LauncherHost& host) { return std::make_unique<CountingHome>(host, relayResets); };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(QString::fromStdString((bundle().tmp() / "defaults.ini").string()),
                                                       QSettings::IniFormat);
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    controller().watchdogMilliseconds = watchdogMs;
    testing_support::launchAndWaitForFirstFrame(*delegate);
  }

  LifecycleController& controller() { return static_cast<LifecycleController&>(delegate->lifecycle()); }
  const SettingsPageControls& page() { return delegate->settingsControls(); }
  QString status() { return page().updateStatus->text(); }
  Badge* badge() { return delegate->statusViews().backgroundBadge; }
  QWidget* sheet() { return SheetHost::attachedSheet(delegate->window()); }
  // Where the launcher answers later starts, as the running application does: a private folder in the
  // bundle's scratch, whose path is short whatever TMPDIR is.
  static QString reopenSocket() {
    const fs::path folder = bundle().tmp() / "reopen";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return QString::fromStdString((folder / "launcher.sock").string());
  }
  bool settled() { return !controller().checkingBackground && !delegate->isOperating(); }
  bool waitSettled() { return QTest::qWaitFor([this] { return settled(); }, 30000); }
  bool waitForSheet() { return QTest::qWaitFor([this] { return sheet() != nullptr; }, 30000); }
  // The sheet's message: its last wrapping label (the title comes first).
  QString sheetMessage() {
    const auto labels = sheet()->findChildren<WrappingLabel*>();
    return labels.isEmpty() ? QString() : labels.last()->text();
  }
  void answerSheet(bool primary) { SheetHost::endSheet(sheet(), primary ? 1000 : 1001); }

  SettingsKnobs knobs;
  int terminated = 0;
  int relayResets = 0;
  std::unique_ptr<HalvixLauncher> delegate;
};

class Lifecycle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

// ---- Background state --------------------------------------------------------------------------------------

TEST_F(Lifecycle, StatusRepliesGiveStateBadgeDotRestartLabelAndStatusLine) {
  const QString untouched = QStringLiteral("仅在你点击后检查；发现新版会自动下载、校验并安装。");
  const struct {
    const char* what;
    QJsonArray answers;
    std::optional<QString> state;
    QString badge;
    DynColor dot, sidebarDot;
    QString restart, status;
  } cases[] = {
      {"running", replyOnly(kRunning), "running", "后台运行中", Palette::signal, FlightTheme::ok, "重启", untouched},
      {"stopped", replyOnly(R"({"running":false,"canStart":true})"), "stopped", "后台已停止", SystemColors::tertiaryLabel,
       FlightTheme::text3, "启动", untouched},
      {"operation pending", replyOnly(R"({"running":true,"operationPhase":"stopping"})"), "running", "后台操作待确认",
       Palette::bad, FlightTheme::text3, "重启", untouched},
      {"quit unconfirmed", replyOnly(R"({"running":true,"quitOperation":{"phase":"unconfirmed"}})"), "running", "后台运行中",
       Palette::signal, FlightTheme::ok, "重启", "上次退出的后台状态未确认，请检查当前连接。（APP_CONTROL_UNCONFIRMED）"},
      {"quit still stopping", replyOnly(R"({"canStart":true,"quitOperation":{"phase":"waiting"}})"), "stopped",
       "后台操作待确认", Palette::bad, FlightTheme::text3, "启动", "上次退出仍在处理后台操作，请稍后重新检查。"},
      {"quit error code", replyOnly(R"({"running":true,"quitOperation":{"errorCode":"<b>X_FAILED</b>"}})"), "running",
       "后台运行中", Palette::signal, FlightTheme::ok, "重启", "上次退出的后台状态未确认，请检查当前连接。（<b>X_FAILED</b>）"},
      {"failure", failure("APP_CONTROL_BUSY"), "unconfirmed", "后台状态待确认", Palette::bad, FlightTheme::text3, "重启", untouched},
      {"wrong types count as absent", replyOnly(R"({"running":"true","canStart":1,"admissionPaused":"yes"})"), "unconfirmed",
       "后台状态待确认", Palette::bad, FlightTheme::text3, "重启", untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kStatus, c.answers)});
    EXPECT_EQ(launcher.badge()->text(), QStringLiteral("正在核对后台…"));
    ASSERT_TRUE(launcher.waitSettled());
    EXPECT_EQ(launcher.controller().backgroundState, c.state);
    EXPECT_EQ(launcher.badge()->text(), c.badge);
    EXPECT_EQ(launcher.badge()->accessibleName(), c.badge);
    EXPECT_EQ(launcher.badge()->dot(), c.dot);
    const ShellStatusViews& views = launcher.delegate->statusViews();
    QString shortText = c.badge;
    shortText.remove(QStringLiteral("后台"));
    const QString flightText = QStringLiteral("后台服务 · ") + shortText;
    EXPECT_EQ(views.flightBackgroundStatus->text(), flightText);
    EXPECT_EQ(views.sidebarStatusDot->fill(), c.sidebarDot);
    EXPECT_EQ(views.sidebarStatusDot->toolTip(), flightText);
    EXPECT_EQ(launcher.delegate->sidebar()->sidebarVersion->toolTip(), flightText);
    EXPECT_EQ(launcher.delegate->sidebar()->sidebarCollapseButton->toolTip(), QStringLiteral("收起或展开侧栏  Ctrl+B · ") + flightText);
    EXPECT_EQ(launcher.page().restartButton->text(), c.restart);
    EXPECT_EQ(launcher.status(), c.status);
  }
}

TEST_F(Lifecycle, TwoRefreshesRunOneCommandAndTheSecondFollowsTheFirstAnswer) {
  const fs::path release = bundle().scratch() / "release-status";
  Launcher launcher(QJsonArray{scripted(kStatus, heldUntil(release, kRunning))});
  ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 1; }, 30000));
  launcher.controller().refreshBackgroundState();
  EXPECT_TRUE(launcher.controller().backgroundRefreshPending);
  QTest::qWait(200);
  EXPECT_EQ(callsOf(kStatus), 1);
  touch(release);
  ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 2; }, 30000));
  ASSERT_TRUE(launcher.waitSettled());
  EXPECT_FALSE(launcher.controller().backgroundRefreshPending);
  EXPECT_EQ(launcher.controller().backgroundState, QStringLiteral("running"));
  EXPECT_EQ(callsOf(kStatus), 2);
}

TEST_F(Lifecycle, AnAnswerArrivingDuringAnOperationIsDroppedAndACheckFollowsTheOperation) {
  const fs::path release = bundle().scratch() / "release-status";
  Launcher launcher(QJsonArray{scripted(kStatus, heldUntil(release, kRunning))});
  ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 1; }, 30000));
  launcher.delegate->setOperating(true);
  touch(release);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.controller().checkingBackground; }, 30000));
  EXPECT_EQ(launcher.controller().backgroundState, std::nullopt);
  EXPECT_TRUE(launcher.controller().backgroundRefreshPending);
  QTest::qWait(200);
  EXPECT_EQ(callsOf(kStatus), 1);
  launcher.delegate->setOperating(false);
  ASSERT_TRUE(launcher.waitSettled());
  EXPECT_EQ(callsOf(kStatus), 2);
  EXPECT_EQ(launcher.controller().backgroundState, QStringLiteral("running"));
}

TEST_F(Lifecycle, TheWatchdogShowsAnUnfinishedCheckWhoseLateAnswerStillCounts) {
  const fs::path release = bundle().scratch() / "release-status";
  for (const bool restartMeanwhile : {false, true}) {
    SCOPED_TRACE(restartMeanwhile ? "restart after the watchdog" : "late answer");
    std::error_code ignored;
    fs::remove(release, ignored);
    Launcher launcher(
        QJsonArray{scripted(kStatus, heldUntil(release, R"({"running":true,"commandsEnabled":true,"busy":true})"))}, {},
        false, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.controller().backgroundCheckTimedOut; }, 30000));
    EXPECT_EQ(launcher.badge()->text(), QStringLiteral("后台检查未结束"));
    EXPECT_EQ(launcher.controller().backgroundState, std::nullopt);
    EXPECT_EQ(launcher.controller().capabilities.commandsCapability, std::nullopt);
    if (restartMeanwhile) {
      // The hung check no longer holds a restart back: the restart's own status query starts.
      launcher.controller().restartConnection();
      EXPECT_TRUE(launcher.delegate->isOperating());
      EXPECT_NE(launcher.status(), QStringLiteral("正在核对后台状态，请稍后再操作。"));
      ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 2; }, 30000));
    }
    touch(release);
    if (restartMeanwhile) {
      ASSERT_TRUE(launcher.waitForSheet());
      launcher.answerSheet(false);
    }
    ASSERT_TRUE(launcher.waitSettled());
    EXPECT_EQ(launcher.badge()->text(), QStringLiteral("后台运行中"));
    EXPECT_EQ(launcher.controller().capabilities.commandsCapability, true);
    if (!restartMeanwhile) EXPECT_EQ(callsOf(kStatus), 1);
  }
}

TEST_F(Lifecycle, ARedactionChangeDuringACheckKeepsTheFourRedactionValues) {
  const fs::path release = bundle().scratch() / "release-status";
  const QString reply = QStringLiteral(
      R"({"running":true,"commandsEnabled":true,"desktopEnabled":false,"toolPrivacySupported":true,)"
      R"("toolPrivacyActive":true,"toolPrivacyLiveReloadSupported":true,"toolPrivacyActiveCategories":{"tokens":true}})");
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed during the check" : "unchanged");
    Launcher launcher(QJsonArray{scripted(kStatus, heldUntil(release, reply))});
    ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 1; }, 30000));
    if (changed) ++launcher.knobs.privacyEpoch;
    touch(release);
    ASSERT_TRUE(launcher.waitSettled());
    const BackgroundCapabilities& seen = launcher.controller().capabilities;
    EXPECT_EQ(seen.commandsCapability, true);
    EXPECT_EQ(seen.desktopCapability, false);
    EXPECT_EQ(seen.toolPrivacySupported, changed ? std::nullopt : std::optional<bool>(true));
    EXPECT_EQ(seen.toolPrivacyActive, changed ? std::nullopt : std::optional<bool>(true));
    EXPECT_EQ(seen.toolPrivacyLiveReloadSupported, !changed);
    EXPECT_EQ(seen.toolPrivacyActiveCategories.has_value(), !changed);
    fs::remove(release);
  }
}

TEST_F(Lifecycle, TheOperationFlagDisablesEveryControlThatCouldStartAnotherOperation) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning))});
  ASSERT_TRUE(launcher.waitSettled());
  launcher.knobs.requestingXcode = true;
  launcher.knobs.preparingBrowser = QStringLiteral("chrome");
  const SettingsPageControls& c = launcher.page();
  const struct {
    const char* name;
    QWidget* control;
    bool enabledWhenIdle;
  } controls[] = {
      {"update", c.updateButton, true},
      {"restart", c.restartButton, true},
      {"quit", c.quitButton, true},
      {"pairing (account still being checked)", c.pairingButton, false},
      {"account link (no dashboard address)", c.pairingAccountLink, false},
      {"desktop", c.desktopButton, true},
      {"commands", c.commandsButton, true},
      {"iOS", c.iosSimulatorButton, true},
      {"Android", c.androidSimulatorButton, true},
      {"redaction details", c.toolPrivacyButton->details(), true},
      {"Xcode (permission request running)", c.xcodePermissionButton, false},
      {"Chrome (browser being prepared)", c.chromeConnectionButton, false},
      {"Edge details (browser being prepared)", c.edgeConnectionButton->details(), false},
      {"Accessibility switch", c.permissionToggles.value("accessibility"), true},
      {"Screen Recording switch", c.permissionToggles.value("screenCapture"), true},
      {"Documents switch", c.permissionToggles.value("documents"), true},
  };
  launcher.delegate->setOperating(true);
  for (const auto& control : controls) EXPECT_FALSE(control.control->isEnabled()) << control.name;
  const int epoch = launcher.controller().backgroundEpoch;
  launcher.delegate->setOperating(true);
  EXPECT_EQ(launcher.controller().backgroundEpoch, epoch) << "busy while busy raises the generation once";
  const int hints = launcher.knobs.permissionHints;
  launcher.delegate->setOperating(false);
  for (const auto& control : controls) EXPECT_EQ(control.control->isEnabled(), control.enabledWhenIdle) << control.name;
  EXPECT_GT(launcher.knobs.permissionHints, hints);
  // The operation's end re-reads the background.
  ASSERT_TRUE(launcher.waitSettled());
  EXPECT_EQ(callsOf(kStatus), 2);
}

// ---- Update ------------------------------------------------------------------------------------------------

const QStringList kCheck{"update", "check"};
const QStringList kDownload{"update", "download"};
const QString kPackage = QStringLiteral("/var/tmp/halvix-package");
const QStringList kInstall{"update", "install", "--package", kPackage};

// An installed application as the install step leaves it; its launcher notes its arguments in `started`.
fs::path installedApplication(const QString& identifier, mode_t executableMode = 0755) {
  const fs::path app = bundle().scratch() / "Installed" / (identifier.toStdString() + ".app");
  fs::create_directories(app / "Contents/MacOS");
  std::ofstream(app / "Contents/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "\t<key>CFBundleIdentifier</key>\n\t<string>"
      << identifier.toStdString()
      << "</string>\n\t<key>CFBundleShortVersionString</key>\n\t<string>2.0.0</string>\n</dict>\n</plist>\n";
  const fs::path executable = app / "Contents/MacOS/HalvixLauncher";
  std::ofstream(executable) << "#!/bin/sh\necho \"started $*\" > '" << (bundle().scratch() / "started").string() << "'\n";
  chmod(executable.c_str(), executableMode);
  return app;
}

QString installReply(const fs::path& app) {
  return QStringLiteral(R"({"installed":true,"appPath":"%1","version":"2.0.0"})").arg(QString::fromStdString(app.string()));
}

const QString kAvailable = QStringLiteral(R"({"updateAvailable":true,"latestVersion":"2.0.0","installedVersion":"1.0.0"})");
const QString kDownloaded =
    QStringLiteral(R"({"updateAvailable":true,"downloaded":true,"directory":"%1","version":"2.0.0"})").arg(kPackage);

QWidget* openAlert(Launcher& launcher) {
  return QTest::qWaitFor([&] { return launcher.controller().updateAlert() != nullptr; }, 30000)
             ? launcher.controller().updateAlert()
             : nullptr;
}

void answerAlert(QWidget* alert, const QString& button) {
  for (ActionButton* candidate : alert->findChildren<ActionButton*>()) {
    if (candidate->label() == button) candidate->click();
  }
}

TEST_F(Lifecycle, TheWholeUpdateChainStartsTheNewInstanceAndEndsThisOne) {
  const fs::path app = installedApplication(QStringLiteral("com.halvix.cli"));
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kCheck, replyOnly(kAvailable)),
                               scripted(kDownload, replyOnly(kDownloaded)),
                               scripted(kInstall, replyOnly(installReply(app)))});
  ASSERT_TRUE(launcher.waitSettled());
  launcher.controller().checkForUpdates();
  EXPECT_EQ(launcher.page().updateButton->text(), QStringLiteral("正在检查…"));
  EXPECT_EQ(launcher.controller().updateSummary, QStringLiteral("检查中…"));
  QWidget* alert = openAlert(launcher);
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(alert->isWindow()) << "its own window, not a sheet on the main window";
  EXPECT_EQ(launcher.sheet(), nullptr);
  EXPECT_EQ(alert->findChild<WrappingLabel*>("dialogTitle")->text(), QStringLiteral("发现新版本 2.0.0"));
  EXPECT_TRUE(launcher.delegate->isOperating()) << "the flag spans the whole chain";
  answerAlert(alert, QStringLiteral("立即更新"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.terminated > 0; }, 30000));
  EXPECT_TRUE(launcher.controller().allowTermination);
  EXPECT_EQ(launcher.controller().updateSummary, QStringLiteral("已更新"));
  EXPECT_EQ(launcher.status(), QStringLiteral("更新已完成，正在打开新版窗口…"));
  ASSERT_TRUE(QTest::qWaitFor([] { return fs::exists(bundle().scratch() / "started"); }, 30000));
  // The update's own calls, in order (a launch check such as the history preload may be logged late).
  std::vector<QStringList> updateCalls;
  for (const QStringList& call : loggedArguments())
    if (call.value(0) == QLatin1String("update")) updateCalls.push_back(call);
  EXPECT_EQ(updateCalls, (std::vector<QStringList>{kCheck, kDownload, kInstall}));
}

TEST_F(Lifecycle, UpdateStepsThatFailLeaveTheLauncherRunningWithTheirSentence) {
  const fs::path good = installedApplication(QStringLiteral("com.halvix.cli"));
  const fs::path development = installedApplication(QStringLiteral("com.halvix.cli.dev"));
  const fs::path writable = installedApplication(QStringLiteral("com.halvix.cli.writable"));
  // Same identity as the good one, but its launcher is writable by others.
  fs::copy_file(good / "Contents/Info.plist", writable / "Contents/Info.plist", fs::copy_options::overwrite_existing);
  chmod((writable / "Contents/MacOS/HalvixLauncher").c_str(), 0777);
  const QString relative = QStringLiteral(R"({"installed":true,"appPath":"Installed/Halvix.app","version":"2.0.0"})");
  const QString dotted = installReply(good.parent_path() / "." / good.filename());
  const struct {
    const char* what;
    QJsonArray check, download, install;
    std::optional<bool> accept;  // none: no alert comes
    QString summary, status;
  } cases[] = {
      {"check reply without the installed version", replyOnly(R"({"updateAvailable":true,"latestVersion":"2.0.0"})"), {}, {},
       std::nullopt, "检查未完成", "检查更新失败，请检查网络后重试。（UPDATE_FAILED）"},
      {"check refused", failure("RELEASE_UNAVAILABLE"), {}, {}, std::nullopt, "检查未完成",
       "暂时无法连接正式更新渠道，请检查网络后重试。（RELEASE_UNAVAILABLE）"},
      {"already the latest", replyOnly(R"({"updateAvailable":false,"latestVersion":"1.0.0","installedVersion":"1.0.0"})"),
       {}, {}, std::nullopt, "已是最新版", "当前已是正式渠道最新版本（1.0.0）。"},
      {"no newer release", replyOnly(R"({"updateAvailable":false,"latestVersion":"0.9.0","installedVersion":"1.0.0"})"), {},
       {}, std::nullopt, "暂无新版本", "当前版本 1.0.0；正式渠道最新版本 0.9.0。"},
      {"download hash mismatch", replyOnly(kAvailable), failure("RELEASE_HASH_MISMATCH"), {}, std::nullopt, "更新未完成",
       "更新包未通过安全校验。请等待新的正式更新包。（RELEASE_HASH_MISMATCH）"},
      {"download gone from the channel", replyOnly(kAvailable), replyOnly(R"({"updateAvailable":false})"), {}, std::nullopt,
       "暂无新版本", "正式渠道刚刚更新，请重新检查最新版本。"},
      {"download directory relative", replyOnly(kAvailable),
       replyOnly(R"({"updateAvailable":true,"downloaded":true,"directory":"pkg"})"), {}, std::nullopt, "更新未完成",
       "更新未确认完成。请用 CLI 查看状态，勿强制停止任务或重复安装。（UPDATE_STATE_UNCONFIRMED）"},
      {"alert declined", replyOnly(kAvailable), replyOnly(kDownloaded), {}, false, "更新已下载",
       "新版本 2.0.0 已下载；稍后重新检查更新可再次安装。"},
      {"install busy", replyOnly(kAvailable), replyOnly(kDownloaded), failure("APP_CONTROL_BUSY"), true, "更新未完成",
       "后台仍有任务或未确认的操作，请完成后再次检查更新。（APP_CONTROL_BUSY）"},
      {"install without a flag", replyOnly(kAvailable), replyOnly(kDownloaded), replyOnly(R"({"installed":"yes"})"), true,
       "更新未完成", "更新未确认完成。请用 CLI 查看状态，勿强制停止任务或重复安装。（UPDATE_STATE_UNCONFIRMED）"},
      {"application path relative", replyOnly(kAvailable), replyOnly(kDownloaded), replyOnly(relative), true, "状态待确认",
       "后台已更新；新版窗口路径未确认，请从 Applications 重新打开 Halvix。"},
      {"development identifier", replyOnly(kAvailable), replyOnly(kDownloaded), replyOnly(installReply(development)), true,
       "状态待确认", "后台已更新；新版窗口身份未确认，请从 Applications 重新打开 Halvix。"},
      {"path with a dot component", replyOnly(kAvailable), replyOnly(kDownloaded), replyOnly(dotted), true, "状态待确认",
       "后台已更新；新版窗口身份未确认，请从 Applications 重新打开 Halvix。"},
      {"executable writable by others", replyOnly(kAvailable), replyOnly(kDownloaded), replyOnly(installReply(writable)),
       true, "状态待确认", "后台已更新；新版窗口身份未确认，请从 Applications 重新打开 Halvix。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kCheck, c.check),
                                 scripted(kDownload, c.download), scripted(kInstall, c.install)});
    ASSERT_TRUE(launcher.waitSettled());
    launcher.controller().checkForUpdates();
    if (c.accept) {
      QWidget* alert = openAlert(launcher);
      ASSERT_NE(alert, nullptr);
      answerAlert(alert, *c.accept ? QStringLiteral("立即更新") : QStringLiteral("稍后"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.delegate->isOperating(); }, 30000));
    EXPECT_EQ(launcher.controller().updateSummary, c.summary);
    EXPECT_EQ(launcher.status(), c.status);
    EXPECT_EQ(launcher.page().updateButton->text(), QStringLiteral("检查更新"));
    EXPECT_EQ(launcher.terminated, 0);
    EXPECT_FALSE(fs::exists(bundle().scratch() / "started"));
  }
}

TEST_F(Lifecycle, TheUpdateQuestionIsAKitAlertAnsweredByItsKeysAndClosingMeansLater) {
  const fs::path app = installedApplication(QStringLiteral("com.halvix.cli"));
  const struct {
    const char* what;
    std::function<void(QWidget*)> answer;
    bool installs;
  } cases[] = {
      {"Return", [](QWidget* alert) { QTest::keyClick(alert, Qt::Key_Return); }, true},
      {"Escape", [](QWidget* alert) { QTest::keyClick(alert, Qt::Key_Escape); }, false},
      {"closed by the window manager", [](QWidget* alert) { alert->close(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kCheck, replyOnly(kAvailable)),
                                 scripted(kDownload, replyOnly(kDownloaded)),
                                 scripted(kInstall, replyOnly(installReply(app)))});
    ASSERT_TRUE(launcher.waitSettled());
    launcher.controller().checkForUpdates();
    QWidget* alert = openAlert(launcher);
    ASSERT_NE(alert, nullptr);
    // The kit's alert: its texts and buttons, the primary one last, in a window sized to them.
    EXPECT_EQ(alert->findChild<WrappingLabel*>("dialogMessage")->text(),
              QStringLiteral("新版本已下载并校验。现在重启更新会短暂停止后台服务，正在运行的任务可能中断。是否立即更新？"));
    auto* now = alert->findChild<ActionButton*>("primaryButton");
    auto* later = alert->findChild<ActionButton*>("secondaryButton");
    ASSERT_TRUE(now && later);
    EXPECT_EQ(now->label(), QStringLiteral("立即更新"));
    EXPECT_EQ(now->kind(), ActionButtonKind::primary);
    EXPECT_EQ(later->label(), QStringLiteral("稍后"));
    EXPECT_LT(later->geometry().right(), now->geometry().left());
    EXPECT_EQ(alert->findChild<WrappingLabel*>("dialogTitle")->window(), alert);
    EXPECT_EQ(alert->width(), 460 + 2) << "the sheet's 460 points and a one-point edge";
    c.answer(alert);
    if (c.installs) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.terminated > 0; }, 30000));
      EXPECT_EQ(callsOf(kInstall), 1);
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.delegate->isOperating(); }, 30000));
      EXPECT_EQ(launcher.controller().updateSummary, QStringLiteral("更新已下载"));
      EXPECT_EQ(callsOf(kInstall), 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.controller().updateAlert() == nullptr; }, 5000)) << "the window went";
  }
}

TEST_F(Lifecycle, UpdateIsRefusedWhileBusyOrASheetIsOpenAndOnlyPreviewedInTheSandbox) {
  {
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kCheck, replyOnly(kAvailable))});
    ASSERT_TRUE(launcher.waitSettled());
    launcher.delegate->setOperating(true);
    launcher.controller().checkForUpdates();
    launcher.delegate->setOperating(false);
    presentDialog(launcher.delegate->window(), QStringLiteral("info.circle"), Palette::signal, QStringLiteral("别的对话框"),
                  QString(), QStringLiteral("好"), ActionButtonKind::primary, std::nullopt, nullptr);
    launcher.controller().checkForUpdates();
    QTest::qWait(200);
    EXPECT_EQ(callsOf(kCheck), 0);
  }
  LaunchFlavour sandbox;
  sandbox.sandboxClient = true;
  Launcher launcher(QJsonArray{}, sandbox);
  launcher.controller().checkForUpdates();
  EXPECT_EQ(launcher.controller().updateSummary, QStringLiteral("沙盒预览"));
  EXPECT_EQ(launcher.status(), QStringLiteral("沙盒预览不连接正式更新渠道，请在正式客户端检查更新。"));
  EXPECT_FALSE(launcher.delegate->isOperating());
}

TEST(LifecycleTexts, UpdateErrorsByGroupWhileCheckingAndInstalling) {
  const struct {
    const char* code;
    const char* sentence;
  } known[] = {
      {"RELEASE_TARGET_UNAVAILABLE", "暂未提供此 Mac 的正式更新包，请稍后重试。"},
      {"RELEASE_SIGNATURE_INVALID", "更新包未通过安全校验。请等待新的正式更新包。"},
      {"RELEASE_EXTRACT_FAILED", "更新下载未完成或大小不符；未完成的下载已清理，请重试。"},
      {"RELEASE_INDEX_INVALID", "更新清单无法解析，请稍后重试。"},
      {"ALREADY_RUNNING", "另一项更新或后台操作正在进行，请稍后再试。"},
      {"UPDATE_APP_ACTIVE", "当前连接或任务仍在使用原版本。请完成任务后按 CLI 提示处理原服务。"},
      {"UPDATE_CONFIG_LOCATION_INVALID", "当前安装配置未确认。请通过 CLI 指定已有连接的配置和安装目录。"},
      {"APP_CONTROL_EXECUTION_UNCONFIRMED", "后台仍有任务或未确认的操作，请完成后再次检查更新。"},
      {"APP_CONTROL_TRANSPORT_UNSUPPORTED", "当前后台无法确认安全更新，请检查连接状态后重试。"},
  };
  for (const bool installing : {false, true}) {
    for (const auto& row : known) {
      EXPECT_EQ(updateErrorLine(row.code, installing),
                QString::fromUtf8(row.sentence) + QStringLiteral("（") + row.code + QStringLiteral("）"));
    }
  }
  EXPECT_EQ(updateErrorLine("UPDATE_FAILED", false), QStringLiteral("检查更新失败，请检查网络后重试。（UPDATE_FAILED）"));
  EXPECT_EQ(updateErrorLine("release_unavailable", true),
            QStringLiteral("更新未确认完成。请用 CLI 查看状态，勿强制停止任务或重复安装。（release_unavailable）"));
  EXPECT_EQ(updateErrorSummary(true), QStringLiteral("更新未完成"));
  EXPECT_EQ(updateErrorSummary(false), QStringLiteral("检查未完成"));
}

// ---- Quit and window close ---------------------------------------------------------------------------------

QString sheetTitle(Launcher& launcher) { return launcher.sheet() ? launcher.sheet()->windowTitle() : QString(); }

TEST_F(Lifecycle, QuitEndsOnlyWhenTheBackendConfirms) {
  const struct {
    const char* what;
    QJsonArray quit;
    bool sheetAlreadyOpen;
    bool ends;
  } cases[] = {
      {"exit 0", {answer({out("stopped\n")}, 0)}, false, true},
      {"no target, marker at a line start", {answer({out("working\nhalvix: APP_CONTROL_TARGET_REQUIRED: none\n")}, 3)}, false,
       true},
      {"marker inside a line", {answer({out("note halvix: APP_CONTROL_TARGET_REQUIRED: none\n")}, 3)}, false, false},
      {"status 1", failure("APP_CONTROL_BUSY"), false, false},
      {"status 1 with a sheet open", failure("APP_CONTROL_BUSY"), true, false},
      {"killed by a signal", {QJsonObject{{"steps", QJsonArray{}}, {"signal", 9}}}, false, false},
      {"far more output than the cap, then the marker",
       {answer({fill(8 * 1024 * 1024), out("\nhalvix: APP_CONTROL_TARGET_REQUIRED: none\n")}, 3)}, false, true},
      {"far more output than the cap, failing", {answer({fill(8 * 1024 * 1024)}, 1)}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kQuit, c.quit)});
    ASSERT_TRUE(launcher.waitSettled());
    launcher.delegate->window()->hide();
    if (c.sheetAlreadyOpen) {
      presentDialog(launcher.delegate->window(), QStringLiteral("info.circle"), Palette::signal, QStringLiteral("别的对话框"),
                    QString(), QStringLiteral("好"), ActionButtonKind::primary, std::nullopt, nullptr);
    }
    launcher.delegate->requestTermination();
    EXPECT_TRUE(launcher.controller().quitting);
    EXPECT_EQ(launcher.status(), QStringLiteral("正在停止后台，完成后退出 Halvix…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.controller().quitting; }, 60000));
    EXPECT_EQ(launcher.terminated, c.ends ? 1 : 0);
    if (c.ends) continue;
    EXPECT_TRUE(launcher.delegate->window()->isVisible());
    ASSERT_TRUE(launcher.waitSettled());
    EXPECT_EQ(callsOf(kStatus), 2) << "one status check after the failed quit";
    EXPECT_EQ(sheetTitle(launcher), c.sheetAlreadyOpen ? QStringLiteral("别的对话框") : QStringLiteral("后台停止状态未确认"));
    if (!c.sheetAlreadyOpen) {
      EXPECT_EQ(launcher.sheetMessage(),
                QStringLiteral("Halvix 仍保持打开。请检查当前连接和后台状态，再尝试退出。原请求和回执会保留。"));
    }
  }
}

TEST_F(Lifecycle, QuitDuringAnOperationWaitsForItsProcessAndTwoRequestsRunOneHelper) {
  const fs::path release = bundle().scratch() / "release-check";
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)),
                               scripted(kCheck, heldUntil(release, R"({"updateAvailable":false})"))});
  ASSERT_TRUE(launcher.waitSettled());
  launcher.controller().checkForUpdates();
  ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kCheck) == 1; }, 30000));
  const qint64 checkPid = [] {
    for (const QJsonObject& entry : bundle().logged()) {
      if (entry.value("argv").toArray().at(1).toString() == u"update") return entry.value("pid").toInteger();
    }
    return qint64(-1);
  }();
  const QStringList waitingQuit = QStringList(kQuit) << "--wait-for-pid" << QString::number(checkPid);
  bundle().writeScenario(QJsonArray{scripted(kStatus, replyOnly(kRunning)),
                                    scripted(kCheck, heldUntil(release, R"({"updateAvailable":false})")),
                                    scripted(waitingQuit, {answer({waitForFile(release), out("{}")}, 0)})});
  launcher.delegate->requestTermination();
  launcher.delegate->requestTermination();
  ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(waitingQuit) == 1; }, 30000));
  touch(release);
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.terminated > 0; }, 30000));
  EXPECT_EQ(launcher.terminated, 1);
  QTest::qWait(200);
  EXPECT_EQ(callsOf(waitingQuit), 1);
  EXPECT_EQ(callsOf(kQuit), 0);
}

TEST_F(Lifecycle, ClosingTheWindowHidesItInReleaseAndEndsTheSandboxClient) {
  for (const bool sandboxClient : {false, true}) {
    SCOPED_TRACE(sandboxClient ? "sandbox" : "release");
    LaunchFlavour flavour;
    flavour.sandboxClient = sandboxClient;
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning))}, flavour);
    launcher.waitSettled();
    ASSERT_TRUE(launcher.delegate->window()->isVisible());
    launcher.delegate->window()->close();
    EXPECT_FALSE(launcher.delegate->window()->isVisible());
    EXPECT_EQ(launcher.terminated, sandboxClient ? 1 : 0);
    EXPECT_EQ(callsOf(kQuit), 0);
    launcher.delegate->showMainWindow();
    EXPECT_TRUE(launcher.delegate->window()->isVisible());
  }
}

TEST_F(Lifecycle, SigtermGoesThroughTheBackendQuit) {
  bundle().writeScenario(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kQuit, replyOnly("{}"))});
  std::error_code ignored;
  fs::remove(bundle().scratch() / "calls.log", ignored);
  ChildProcess launcher({bundle().launcher().string()}, {{"QT_QPA_PLATFORM", "offscreen"}});
  ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 1; }, 60000));
  kill(launcher.pid(), SIGTERM);
  const ProcessResult result = launcher.finish(std::chrono::seconds(60));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(callsOf(kQuit), 1);
}

TEST(QuitOutput, TheNoTargetMarkerCountsOnlyAtALineStartEvenAcrossPieces) {
  const struct {
    std::vector<std::string> pieces;
    bool found;
  } cases[] = {
      {{"halvix: APP_CONTROL_TARGET_REQUIRED: x"}, true},
      {{"a\nhalvix: APP_CONTROL_TA", "RGET_REQUIRED: x"}, true},
      {{"a\n", "halvix: APP_CONTROL_TARGET_REQUIRED:"}, true},
      {{"a halvix: APP_CONTROL_TARGET_REQUIRED: x"}, false},
      {{"a", "halvix: APP_CONTROL_TARGET_REQUIRED: x"}, false},
      {{"\nhalvix: APP_CONTROL_TARGET_REQUIRED x"}, false},
      {{"halvix: APP_CONTROL_TARGET_REQUIRED_NOT: x"}, false},
  };
  for (const auto& c : cases) {
    QuitOutputScan scan;
    for (const std::string& piece : c.pieces) scan.feed(piece.data(), piece.size());
    EXPECT_EQ(quitSucceeded(3, scan), c.found) << c.pieces.front();
    EXPECT_TRUE(quitSucceeded(0, scan));
  }
  EXPECT_EQ(quitCommand(std::nullopt), kQuit);
  EXPECT_EQ(quitCommand(pid_t(42)), QStringList(kQuit) << "--wait-for-pid" << "42");
}

// ---- Restart and uninstall ---------------------------------------------------------------------------------

const QStringList kRestart{"app-control", "--action", "restart"};
const QStringList kRestartInterrupting{"app-control", "--action", "restart", "--interrupt", "yes"};

// The bundle's own launcher replaced by a script that notes it was started (or removed).
void replaceOwnLauncher(bool present) {
  std::error_code ignored;
  fs::remove(bundle().launcher(), ignored);
  fs::remove(bundle().scratch() / "started", ignored);
  if (!present) return;
  std::ofstream(bundle().launcher()) << "#!/bin/sh\necho \"started $*\" > '" << (bundle().scratch() / "started").string()
                                     << "'\n";
  chmod(bundle().launcher().c_str(), 0755);
}

// The real launcher back in its place.
void restoreOwnLauncher() {
  std::error_code ignored;
  fs::remove(bundle().launcher(), ignored);
  fs::copy_file(fs::path(HALVIX_BUNDLE_CONTENTS) / "MacOS/HalvixLauncher", bundle().launcher());
}

TEST_F(Lifecycle, RestartAsksOnlyWhenWorkIsInProgressAndReopensTheLauncher) {
  const QString idle = QStringLiteral(R"({"running":true,"busy":false,"pending":{"requests":0,"appSessions":0}})");
  const QString counted = QStringLiteral(R"({"running":true,"busy":true,"pending":{"requests":2,"appSessions":1}})");
  const QString busy = QStringLiteral(R"({"running":true,"busy":true})");
  const QString tail = QStringLiteral("会中断它们：不取消、不重放，原请求和回执保留，结果显示“异常：执行状态待确认”。");
  const struct {
    const char* what;
    QString statusReply;
    std::optional<bool> confirm;  // none: no dialog expected
    QString message;
    std::optional<QStringList> sent;
  } cases[] = {
      {"nothing pending", idle, std::nullopt, {}, kRestart},
      {"two requests and one session", counted, true, "有请求 2 项、App 会话 1 个进行中。重启" + tail, kRestartInterrupting},
      {"busy without counts, cancelled", busy, false, "仍有任务在执行。重启" + tail, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    replaceOwnLauncher(true);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(c.statusReply)), scripted(kRestart, replyOnly(R"({"restarted":true})")),
                                 scripted(kRestartInterrupting, replyOnly(R"({"restarted":true})"))});
    ASSERT_TRUE(launcher.waitSettled());
    const QString reopenSocket = Launcher::reopenSocket();
    ASSERT_TRUE(launcher.delegate->listenForReopen(reopenSocket));
    launcher.controller().restartConnection();
    if (c.confirm) {
      ASSERT_TRUE(launcher.waitForSheet());
      EXPECT_EQ(sheetTitle(launcher), QStringLiteral("仍要重启吗？"));
      EXPECT_EQ(launcher.sheetMessage(), c.message);
      launcher.answerSheet(*c.confirm);
    }
    if (c.sent) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.terminated > 0; }, 30000));
      EXPECT_TRUE(QTest::qWaitFor([] { return fs::exists(bundle().scratch() / "started"); }, 30000));
      EXPECT_EQ(launcher.status(), QStringLiteral("后台已重新打开，正在重新打开窗口…"));
      // The new instance finds nobody to hand itself back to.
      EXPECT_FALSE(InstanceChannel::askRunningToShow(reopenSocket));
    } else {
      ASSERT_TRUE(launcher.waitSettled());
      EXPECT_EQ(launcher.terminated, 0);
    }
    EXPECT_EQ(callsOf(kRestart), c.sent == kRestart ? 1 : 0);
    EXPECT_EQ(callsOf(kRestartInterrupting), c.sent == kRestartInterrupting ? 1 : 0);
  }
  restoreOwnLauncher();
}

TEST_F(Lifecycle, RestartFailuresGoToTheStatusLineAndAFailedReopenRechecks) {
  const struct {
    const char* what;
    QJsonArray restart;
    bool launcherPresent;
    QString status;
  } cases[] = {
      {"transport unsupported", failure("APP_CONTROL_TRANSPORT_UNSUPPORTED"), true,
       "当前后台尚不支持此操作，请先更新；后台已保留。（APP_CONTROL_TRANSPORT_UNSUPPORTED）"},
      {"success without confirmation", replyOnly(R"({"restarted":"true"})"), true,
       "后台操作状态待确认，请到控制台检查原连接。勿强制退出或重复重启。（APP_CONTROL_UNCONFIRMED）"},
      {"reopen fails", replyOnly(R"({"restarted":true})"), false, "后台已重启；窗口未确认重新打开，请手动重开窗口。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    replaceOwnLauncher(c.launcherPresent);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(R"({"running":true,"busy":false})")), scripted(kRestart, c.restart)});
    ASSERT_TRUE(launcher.waitSettled());
    const QString reopenSocket = Launcher::reopenSocket();
    ASSERT_TRUE(launcher.delegate->listenForReopen(reopenSocket));
    launcher.controller().restartConnection();
    ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kRestart) == 1; }, 30000));
    ASSERT_TRUE(launcher.waitSettled());
    EXPECT_EQ(launcher.status(), c.status);
    EXPECT_EQ(launcher.terminated, 0);
    EXPECT_FALSE(launcher.controller().allowTermination);
    bool answered = false;
    std::thread asking([&] { answered = InstanceChannel::askRunningToShow(reopenSocket); });
    QTest::qWaitFor([&] { return answered; }, 5000);
    asking.join();
    EXPECT_TRUE(answered) << "still the running launcher";
    // The background is read again after the restart command.
    const std::vector<QStringList> calls = loggedArguments();
    const auto restart = std::find(calls.begin(), calls.end(), kRestart);
    EXPECT_NE(std::find(restart, calls.end(), kStatus), calls.end());
  }
  restoreOwnLauncher();
}

TEST_F(Lifecycle, RestartWhileACheckRunsOnlySaysSo) {
  const fs::path release = bundle().scratch() / "release-status";
  Launcher launcher(QJsonArray{scripted(kStatus, heldUntil(release, kRunning))});
  ASSERT_TRUE(QTest::qWaitFor([] { return callsOf(kStatus) == 1; }, 30000));
  launcher.controller().restartConnection();
  EXPECT_EQ(launcher.status(), QStringLiteral("正在核对后台状态，请稍后再操作。"));
  EXPECT_FALSE(launcher.delegate->isOperating());
  touch(release);
  ASSERT_TRUE(launcher.waitSettled());
  EXPECT_EQ(callsOf(kStatus), 1);
}

TEST(LifecycleTexts, LifecycleErrorsByCode) {
  const struct {
    const char* code;
    const char* sentence;
  } cases[] = {
      {"APP_CONTROL_CLOUD_PENDING",
       "后台未能确认可以停止（任务、会话或回执仍在占用，或此后台版本不支持直接重启）；后台已保留。可以再试一次，或先更新后台版本。"},
      {"APP_CONTROL_OLD_GENERATION_ACTIVE", "此连接还有旧版后台运行。请先确认旧版排空并退出；当前后台已保留。"},
      {"APP_CONTROL_UPGRADE_REQUIRED", "当前后台尚不支持此操作，请先更新；后台已保留。"},
      {"DESKTOP_CONSENT_PENDING",
       "上一次系统授权请求的结果尚未确认；后台已安全停止并保留停止回执。请先核对原授权，再点“启动”恢复，勿重复发起。"},
      {"GENERATION_CHANGED", "后台版本在操作中发生变化；后台已安全停止并保留停止回执。请重新检查后再恢复。"},
      {"CONFIG_PRESERVED", "桌面控制能力未确认写入，后台保持停止。请重新检查后再试，未重复启动旧能力。"},
      {"ALREADY_RUNNING", "另一项后台检查或更新尚未结束，请稍后再操作。"},
      {"APP_CONTROL_QUITTING", "上次退出仍在停止当前连接，请稍后重新检查。"},
      {"SANDBOX_UNAVAILABLE", "后台操作状态待确认，请到控制台检查原连接。勿强制退出或重复重启。"},
      {"app_control_busy", "后台操作状态待确认，请到控制台检查原连接。勿强制退出或重复重启。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lifecycleErrorLine(c.code), QString::fromUtf8(c.sentence) + QStringLiteral("（") + c.code + QStringLiteral("）"));
  }
}

TEST_F(Lifecycle, UninstallCleansAndEndsOrSaysWhatRemains) {
  const QStringList kUninstall{"uninstall-mac"};
  const struct {
    const char* what;
    QJsonArray answers;
    bool cleaned;
    QString status;
  } cases[] = {
      {"cleaned", replyOnly(R"({"cleaned":true})"), true, {}},
      {"links kept", replyOnly(R"({"cleaned":false,"links":{"preserved":["Chrome 宿主","<b>~/.zshrc</b>"]}})"), false,
       "连接已退出，但部分外部配置无法确认归属，已保留：Chrome 宿主、<b>~/.zshrc</b>。"},
      {"failed with links kept",
       {answer({out(R"({"links":{"preserved":["Chrome 宿主"]}})")}, 1)}, false,
       "清理未完全确认（UPDATE_FAILED）；无法确认归属的外部配置已保留：Chrome 宿主。"},
      {"failed without a reply", failure("UPDATE_FAILED"), false, "清理未完全确认（UPDATE_FAILED）；请检查网络、共享连接和原安装记录。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning)), scripted(kUninstall, c.answers)});
    ASSERT_TRUE(launcher.waitSettled());
    launcher.delegate->window()->hide();
    launcher.controller().uninstallConnection();
    EXPECT_TRUE(launcher.delegate->window()->isVisible());
    ASSERT_TRUE(launcher.waitForSheet());
    EXPECT_EQ(sheetTitle(launcher), QStringLiteral("卸载连接并清理？"));
    launcher.answerSheet(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return callsOf({"uninstall-mac"}) == 1; }, 30000));
    if (c.cleaned) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return sheetTitle(launcher) == QStringLiteral("连接已清理"); }, 30000));
      // The device binding is gone: the relay client hears it at once, whichever page is shown.
      EXPECT_EQ(launcher.relayResets, 1);
      EXPECT_TRUE(launcher.controller().allowTermination);
      EXPECT_EQ(launcher.terminated, 0);
      launcher.answerSheet(true);
      EXPECT_EQ(launcher.terminated, 1);
      EXPECT_EQ(callsOf(kQuit), 0);
      continue;
    }
    ASSERT_TRUE(launcher.waitSettled());
    EXPECT_EQ(launcher.status(), c.status);
    EXPECT_EQ(launcher.relayResets, 0) << "the credential may still stand";
    EXPECT_FALSE(launcher.controller().allowTermination);
    EXPECT_EQ(launcher.sheet(), nullptr);
  }
}

TEST_F(Lifecycle, UninstallWithAPairingCodeOnScreenOnlyBringsTheWindowForward) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(kRunning))}, {}, true);
  ASSERT_TRUE(launcher.waitSettled());
  launcher.delegate->window()->hide();
  launcher.controller().uninstallConnection();
  EXPECT_TRUE(launcher.delegate->window()->isVisible());
  EXPECT_EQ(launcher.sheet(), nullptr);
}

}  // namespace

// Runs the tests from inside a bundle of their own: the launcher's backend is Contents/MacOS/halvix-cli of the
// bundle holding the running executable.
int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "lifecycle_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
