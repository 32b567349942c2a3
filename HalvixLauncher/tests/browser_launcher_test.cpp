// The browser rows end to end: the real delegate, lifecycle and machine settings (offscreen) in a temporary bundle
// whose fake halvix-cli answers "chrome-extension" and "browser-connection" from a scenario and logs argv. The
// workspace (running Chrome, opening URLs) and the Applications folders are the test's; timers wait on a fake
// scheduler.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "KitTestSupport.h"
#include "LauncherComposition.h"
#include "home/core/FlightReadiness.h"
#include "kit/ActionButton.h"
#include "kit/Badge.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"
#include "support/FakeCheckScheduler.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"
#include "support/LaunchSteps.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_BROWSER_SCRATCH";
const QStringList kRegister{"chrome-extension", "--action", "register"};
const QStringList kStatus{"chrome-extension", "--action", "status"};
const QStringList kPrepare{"chrome-extension", "--action", "prepare-install"};
const QStringList kBrowserStatus{"browser-connection", "--action", "status"};

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

std::vector<QStringList> loggedArguments() { return bundle().loggedArguments(); }
int callsOf(const QStringList& arguments) { return bundle().callsOf(arguments); }
QJsonArray failing(const QString& code) { return {answer({err("halvix: " + code + ": refused\n")}, 1)}; }

struct Launcher {
  explicit Launcher(QJsonArray commands, const QStringList& arguments = {}) {
    // The host registers.
    commands.append(scripted(kRegister, replyOnly("{}")));
    bundle().writeScenario(commands);
    std::error_code ignored;
    fs::remove(bundle().scratch() / "calls.log", ignored);
    LauncherEnvironment environment;
    environment.flavour.arguments = arguments;
    environment.areas = standardLauncherAreas();
    environment.areas.lifecycle = [](LauncherHost& host) { return std::make_unique<LifecycleController>(host, [] {}); };
    environment.areas.machineSettings = [this](LauncherHost& host) {
      PermissionControllerSeams permissionSeams;
      permissionSeams.scheduler = std::make_shared<FakeCheckScheduler>();
      permissionSeams.openUrl = [this](const QUrl& url) {
        openedSettings << url.toString();
        return true;
      };
      BrowserSeams seams;
      seams.scheduler = scheduler;
      seams.now = [this] { return scheduler->time(); };
      seams.applicationFolders = [this] { return QStringList{applications.filePath("system"), applications.filePath("home")}; };
      seams.runningChrome = [this] { return runningChrome; };
      seams.openUrlWith = [this](const QString& url, const QString& application) {
        opened << url + " with " + application;
        return true;
      };
      seams.guide.chromePid = [] { return std::optional<int>(); };
      seams.guide.windows = [] { return std::optional<std::vector<ListedWindow>>(); };
      seams.guide.screens = [] { return std::vector<GuideScreen>(); };
      seams.guide.reveal = [](const QString&) { return true; };
      return std::make_unique<MachineSettingsController>(host, std::move(permissionSeams), std::move(seams));
    };
    environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
    environment.defaults = std::make_shared<QSettings>(QString::fromStdString((bundle().tmp() / "defaults.ini").string()),
                                                       QSettings::IniFormat);
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    testing_support::launchAndWaitForFirstFrame(*delegate);
  }

  MachineSettingsController& settings() { return static_cast<MachineSettingsController&>(delegate->machineSettings()); }
  BrowserConnectionsController& browsers() { return settings().browsers(); }
  ChromeExtensionController& chrome() { return settings().chromeExtension(); }
  ChromeExtensionConnection& connection() { return chrome().connection(); }
  const SettingsPageControls& page() { return delegate->settingsControls(); }
  QWidget* sheet() { return SheetHost::attachedSheet(delegate->window()); }
  QString sheetTitle() { return sheet() ? sheet()->accessibleName() : QString(); }
  QString sheetMessage() {
    auto* label = sheet() ? sheet()->findChild<WrappingLabel*>("dialogMessage") : nullptr;
    return label ? label->text() : QString();
  }
  QStringList sheetButtons() {
    QStringList titles;
    for (const char* name : {"primaryButton", "secondaryButton", "button2", "button3"})
      if (auto* button = sheet()->findChild<ActionButton*>(name)) titles << button->label();
    return titles;
  }
  bool waitForSheet() { return QTest::qWaitFor([this] { return sheet() != nullptr; }, 30000); }
  bool waitForNoSheet() { return QTest::qWaitFor([this] { return sheet() == nullptr; }, 30000); }
  void answerSheet(int button) { SheetHost::endSheet(sheet(), 1000 + button); }
  bool browserStatusSettled() {
    return QTest::qWaitFor([this] { return !browsers().checkingBrowserStatus && !browsers().preparingBrowser; }, 30000);
  }
  bool chromeSettled() {
    return QTest::qWaitFor(
        [this] { return !connection().preparingChromeExtension && !connection().checkingChromeExtension; }, 30000);
  }
  // The launch's checks have all answered.
  bool settled() {
    auto& lifecycle = static_cast<LifecycleController&>(delegate->lifecycle());
    return browserStatusSettled() && chromeSettled() &&
           QTest::qWaitFor([&] { return !lifecycle.checkingBackground && !delegate->isOperating(); }, 30000);
  }
  QString chromeRowText() { return page().chromeConnectionButton->badge()->text(); }
  QString edgeRowText() { return page().edgeConnectionButton->details()->badge()->text(); }
  QString hint() { return page().browserStatusHint->text(); }

  std::shared_ptr<FakeCheckScheduler> scheduler = std::make_shared<FakeCheckScheduler>();
  QTemporaryDir applications;
  std::optional<QString> runningChrome = QStringLiteral("/Opt/Google Chrome.app");
  QStringList opened, openedSettings;
  std::unique_ptr<HalvixLauncher> delegate;
};

class Browsers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

TEST_F(Browsers, EdgeRowAndDialogFollowTheStatusReply) {
  const struct {
    const char* reply;
    const char* row;
    bool enabled;
  } cases[] = {
      {R"({"chrome":{}})", "待确认", false},
      {R"({"edge":{}})", "未找到浏览器", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    Launcher launcher(QJsonArray{scripted(kBrowserStatus, replyOnly(c.reply))});
    ASSERT_TRUE(launcher.settled());
    EXPECT_EQ(launcher.edgeRowText(), QString::fromUtf8(c.row));
    EXPECT_EQ(launcher.page().edgeConnectionButton->details()->isEnabled(), c.enabled);
    // Without a revision the dialog refuses and reads the status again.
    launcher.settings().configureEdgeConnection();
    EXPECT_EQ(launcher.sheet(), nullptr);
    EXPECT_TRUE(launcher.browsers().checkingBrowserStatus);
    ASSERT_TRUE(launcher.settled());
    EXPECT_EQ(launcher.hint(), browser_texts::notConfirmed);
    EXPECT_EQ(callsOf(kBrowserStatus), 2);
  }
}

TEST_F(Browsers, EdgeChangesCarryTheRevisionAndAStaleOneRereads) {
  Launcher launcher(QJsonArray{
      scripted(kBrowserStatus,
               replyOnly(R"({"edge":{"configured":true,"installed":true,"configurationAvailable":true,"revision":"r1"}})")),
      scripted({"browser-connection", "--action", "disable", "--browser", "edge", "--expected-revision", "r1"},
               failing("BROWSER_CONFIGURATION_CHANGED"))});
  ASSERT_TRUE(launcher.settled());
  EXPECT_EQ(launcher.edgeRowText(), "已开启");
  launcher.settings().configureEdgeConnection();
  ASSERT_TRUE(launcher.waitForSheet());
  EXPECT_EQ(launcher.sheetTitle(), "选择 Microsoft Edge 连接方式");
  EXPECT_EQ(launcher.sheetButtons(), (QStringList{"连接已有浏览器", "使用独立窗口", "关闭连接", "取消"}));
  launcher.answerSheet(2);
  EXPECT_EQ(launcher.browsers().preparingBrowser, QString("edge"));
  EXPECT_EQ(launcher.edgeRowText(), "正在准备…");
  EXPECT_FALSE(launcher.page().edgeConnectionButton->details()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.browsers().preparingBrowser; }, 30000));
  EXPECT_EQ(launcher.browsers().browserFeedback, "Microsoft Edge：配置已在其他窗口更改，正在重新检查。");
  ASSERT_TRUE(launcher.settled());
  EXPECT_EQ(callsOf(kBrowserStatus), 2) << "a fresh read follows the change";
  EXPECT_EQ(launcher.hint(), "Microsoft Edge：配置已在其他窗口更改，正在重新检查。");

  launcher.browsers().performBrowserChange("chrome", "enable", std::nullopt, "r1");
  EXPECT_EQ(launcher.hint(), browser_texts::unsupported);
  EXPECT_EQ(callsOf({"browser-connection", "--action", "enable", "--browser", "chrome", "--expected-revision", "r1"}), 0);
}

TEST_F(Browsers, WatchdogsOnlyMarkCommandsAsOverdue) {
  const fs::path release = bundle().tmp() / "release-change";
  fs::remove(release);
  const QStringList change{"browser-connection", "--action", "enable", "--browser", "edge", "--expected-revision", "r3",
                           "--mode", "isolated"};
  Launcher launcher(QJsonArray{
      scripted(kBrowserStatus, replyOnly(R"({"edge":{"installed":true,"runtimeAvailable":true,"revision":"r3"}})")),
      scripted(change, {answer({waitForFile(release), out("{}")})})});
  ASSERT_TRUE(launcher.settled());
  launcher.browsers().performBrowserChange("edge", "enable", QStringLiteral("isolated"), "r3");
  EXPECT_EQ(launcher.edgeRowText(), "正在准备…");
  EXPECT_EQ(launcher.hint(), "正在准备 Edge 连接组件，首次需要网络。");
  launcher.scheduler->advance(12);
  EXPECT_EQ(launcher.edgeRowText(), "准备未结束");
  EXPECT_EQ(launcher.hint(), "浏览器连接操作尚未结束，请等待原操作完成。");
  EXPECT_EQ(launcher.browsers().preparingBrowser, QString("edge")) << "the command still runs";
  std::ofstream(release.string()) << "go";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.browsers().preparingBrowser; }, 30000));
  EXPECT_FALSE(launcher.browsers().browserPreparationTimedOut);
  EXPECT_EQ(launcher.browsers().browserFeedback, browserChangeMessage("edge", "enable", "isolated", std::nullopt));
}

TEST_F(Browsers, AnExistingEnableOpensTheAuthorisationAlertAnIsolatedOneOnlyTheMessage) {
  const QString status = R"({"edge":{"installed":true,"runtimeAvailable":true,"revision":"r2"}})";
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing);
    const QString mode = existing ? "existing" : "isolated";
    const QStringList change{"browser-connection", "--action", "enable", "--browser", "edge", "--expected-revision", "r2",
                             "--mode", mode};
    Launcher launcher(QJsonArray{scripted(kBrowserStatus, replyOnly(status)), scripted(change, replyOnly("{}"))});
    ASSERT_TRUE(launcher.settled());
    launcher.settings().configureEdgeConnection();
    ASSERT_TRUE(launcher.waitForSheet());
    EXPECT_EQ(launcher.sheetButtons(), (QStringList{"连接已有浏览器", "使用独立窗口", "取消"}));
    launcher.answerSheet(existing ? 0 : 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(change) == 1 && !launcher.browsers().preparingBrowser; }, 30000));
    if (existing) {
      ASSERT_TRUE(launcher.waitForSheet());
      EXPECT_EQ(launcher.sheetTitle(), "Microsoft Edge 连接授权");
      EXPECT_TRUE(launcher.sheetMessage().startsWith("连接已有 Edge 浏览器时，请本人完成以下步骤："));
      // Edge is not installed in either folder: the alert says so inside itself.
      launcher.browsers().openBrowserDebugSettings(1);
      ASSERT_TRUE(launcher.browsers().browserAuthorizationFeedback);
      EXPECT_EQ(launcher.browsers().browserAuthorizationFeedback->text(),
                "未找到浏览器。请安装后在地址栏手动打开 edge://inspect/#remote-debugging。");
      launcher.answerSheet(0);
      ASSERT_TRUE(launcher.waitForNoSheet());
      EXPECT_FALSE(launcher.browsers().browserAuthorizationFeedback);
    } else {
      QTest::qWait(50);
      EXPECT_EQ(launcher.sheet(), nullptr);
    }
    ASSERT_TRUE(launcher.settled());
    EXPECT_EQ(launcher.browsers().browserFeedback, browserChangeMessage("edge", "enable", mode, std::nullopt));
  }
}

TEST_F(Browsers, ClickingAConnectedRowOnlyShowsTheDetails) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(R"({"connected":true,"enabled":true})"))});
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.connection().chromeExtensionConnected == true; }, 30000));
  EXPECT_EQ(launcher.chromeRowText(), "扩展已连接");
  launcher.page().chromeConnectionButton->click();
  ASSERT_TRUE(launcher.waitForSheet());
  EXPECT_EQ(launcher.sheetTitle(), "Google Chrome 连接");
  EXPECT_TRUE(launcher.sheetMessage().startsWith("扩展状态：扩展已连接。"));
  EXPECT_EQ(launcher.sheetButtons(), (QStringList{"完成", "重新检查"}));
  EXPECT_EQ(callsOf(kPrepare), 0);
  EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(Browsers, TheReadinessChecksMirrorTheBrowserRows) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(R"({"connected":true,"enabled":true})")),
                               scripted(kBrowserStatus, replyOnly(R"({"edge":{"configured":true}})"))});
  const auto readiness = [&] {
    FlightReadinessInputs inputs;
    inputs.settings = launcher.settings().readinessSettings();
    return flightReadiness(inputs);
  };
  ASSERT_TRUE(launcher.settled());
  EXPECT_EQ(readiness().rows.value("chrome"), (FlightRowStatus{"✓  已连接", true, false}));
  EXPECT_EQ(readiness().rows.value("edge"), (FlightRowStatus{"✓  已配置", true, false}));
}

TEST_F(Browsers, TwoClicksWhilePreparingRunOneCommandAndOpenChromeOnce) {
  QTemporaryDir extension;
  const QString folder = QFileInfo(extension.path()).canonicalFilePath();
  Launcher launcher(QJsonArray{
      scripted(kStatus, replyOnly(R"({"connected":false})")),
      scripted(kPrepare, {answer({QJsonObject{{"sleep_ms", 300}}, out(QString(R"({"directory":"%1/."})").arg(folder))})})});
  ASSERT_TRUE(launcher.settled());
  launcher.page().chromeConnectionButton->click();
  launcher.page().chromeConnectionButton->click();
  EXPECT_TRUE(launcher.chrome().preparingChromeInstall);
  ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.chrome().chromeExtensionInstallGuide() != nullptr; }, 30000));
  EXPECT_EQ(callsOf(kPrepare), 1);
  EXPECT_EQ(launcher.opened, QStringList{"chrome://extensions with /Opt/Google Chrome.app"});
  ChromeExtensionInstallGuide* guide = launcher.chrome().chromeExtensionInstallGuide();
  EXPECT_EQ(guide->directory(), folder) << "normalised";
  EXPECT_TRUE(guide->isVisible());
  EXPECT_FALSE(guide->dragView()->usesExtensionIcon());

  // The details link orders the panel out, then brings the details alert up on the main window.
  guide->openDetails();
  EXPECT_FALSE(guide->isVisible());
  ASSERT_TRUE(launcher.waitForSheet());
  EXPECT_EQ(launcher.sheetTitle(), "Google Chrome 连接");
}

TEST_F(Browsers, APreparedFolderThatIsNotUsableShowsTheFailureAndTheDetails) {
  for (const QString reply : {R"({"directory":"relative/extension"})", R"({"directory":"/nonexistent/halvix-ext"})"}) {
    SCOPED_TRACE(reply.toStdString());
    Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(R"({"connected":false})")), scripted(kPrepare, replyOnly(reply))});
    launcher.runningChrome.reset();
    ASSERT_TRUE(launcher.settled());
    launcher.settings().showChromeExtensionHelp();
    EXPECT_EQ(launcher.hint(), chrome_texts::chromeMissing) << "no running or installed Chrome";
    ASSERT_TRUE(launcher.waitForSheet());
    EXPECT_EQ(launcher.hint(), chrome_texts::prepareFailed);
    EXPECT_EQ(launcher.sheetTitle(), "Google Chrome 连接");
    EXPECT_EQ(launcher.chrome().chromeExtensionInstallGuide(), nullptr);
  }
}

TEST_F(Browsers, TheDetailsOfferClosingTheOldConfigurationOnlyWithItsRevision) {
  const struct {
    const char* status;
    bool offered;
    bool asksToRefresh;
  } cases[] = {
      {R"({"chrome":{"configured":true,"revision":"c9"},"edge":{}})", true, false},
      {R"({"chrome":{"configured":true},"edge":{}})", false, true},
      {R"({"chrome":{"configured":false,"revision":"c9"},"edge":{}})", false, false},
  };
  const QStringList disable{"browser-connection", "--action", "disable", "--browser", "chrome", "--expected-revision", "c9"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Launcher launcher(QJsonArray{scripted(kBrowserStatus, replyOnly(c.status)), scripted(disable, replyOnly("{}"))});
    ASSERT_TRUE(launcher.settled());
    launcher.chrome().showChromeExtensionDetails();
    ASSERT_TRUE(launcher.waitForSheet());
    EXPECT_EQ(launcher.sheetButtons().contains("关闭旧连接"), c.offered);
    EXPECT_EQ(launcher.sheetMessage().contains("旧连接配置仍在。"), c.offered || c.asksToRefresh);
    EXPECT_EQ(launcher.sheetMessage().endsWith("当前配置版本尚未确认，请刷新后再关闭。"), c.asksToRefresh);
    if (!c.offered) continue;
    // Another sheet is up: the details do nothing.
    launcher.chrome().showChromeExtensionDetails();
    launcher.answerSheet(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callsOf(disable) == 1 && !launcher.browsers().preparingBrowser; }, 30000));
    EXPECT_EQ(launcher.browsers().browserFeedback, browserChangeMessage("chrome", "disable", std::nullopt, std::nullopt));
    EXPECT_EQ(launcher.sheet(), nullptr);
  }
}

TEST_F(Browsers, AReconnectLaunchShowsConnectingWhileTheWaitRuns) {
  Launcher launcher(QJsonArray{scripted(kStatus, replyOnly(R"({"connected":false})"))},
                    {"HalvixLauncher", "--chrome-extension-reconnect"});
  EXPECT_TRUE(launcher.connection().waiting());
  EXPECT_EQ(launcher.chromeRowText(), "正在连接…");
  ASSERT_TRUE(launcher.settled());
  EXPECT_EQ(callsOf(kRegister), 1) << "the launch's registration serves the wait";
  EXPECT_EQ(launcher.chromeRowText(), "正在连接…");
  EXPECT_EQ(launcher.hint(), chrome_texts::waiting);
  launcher.scheduler->advance(76);
  EXPECT_FALSE(launcher.connection().waiting());
  EXPECT_EQ(launcher.hint(), chrome_texts::notConnected);
  EXPECT_EQ(launcher.chromeRowText(), "扩展未连接");
}

}  // namespace

// Runs the tests from inside a bundle of their own holding the fake backend.
int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "browser_launcher_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
