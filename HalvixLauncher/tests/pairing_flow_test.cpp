// Account pairing end to end: the real delegate (offscreen) with the real pairing controller and flight home
// page, running the fake halvix-cli of a temporary bundle (answers per argument vector, its call log read back)
// and, for the road to a paired Mac, the fake relay on 127.0.0.1. The countdown's clock and its 1 s timer are
// stepped by hand; the browser and the clipboard are the test's.
#include <gtest/gtest.h>
#include "support/QtPrinting.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include "KitTestSupport.h"
#include "home/FlightHomeController.h"
#include "kit/ActionButton.h"
#include "kit/FlightToast.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/SheetHost.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "relay/FlightPairingView.h"
#include "relay/PairingAccountChooser.h"
#include "relay/PairingController.h"
#include "relay/PairingCoordinator.h"
#include "shell/FlightSidebarView.h"
#include "shell/HalvixLauncher.h"
#include "shell/PlaceholderAreas.h"
#include "support/BundleLauncher.h"
#include "support/CountingHome.h"
#include "support/InsideBundle.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"
#include "support/LaunchSteps.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_PAIRING_SCRATCH";
TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

const QStringList kAccount{"pairing-account"};
const QStringList kCode{"pairing-code", "--json", "--ttl", "600"};
const QStringList kStatusP1{"pairing-status", "--code", "p1"};
const QStringList kCancelP1{"pairing-cancel", "--code", "p1"};
const QStringList kBackground{"app-control", "--action", "status"};
const QStringList kLogout{"app-control", "--action", "logout"};
const QStringList kPrepare{"account-prepare"};

QJsonObject replyWith(const QString& json) { return answer({out(json)}); }
QJsonObject failing(const QString& code) { return answer({err(QStringLiteral("halvix: %1: failed\n").arg(code))}, 1); }
QJsonObject held(const fs::path& file, const QString& json) { return answer({waitForFile(file), out(json)}); }
QJsonObject killed() { return QJsonObject{{"steps", QJsonArray{}}, {"signal", 9}}; }
void touch(const fs::path& file) { std::ofstream(file) << "go"; }

const QString kUnpaired = QStringLiteral(R"({"status":"UNPAIRED"})");
const QString kSwitchable = QStringLiteral(R"({"status":"UNPAIRED","canSwitchAccount":true})");
const QString kPaired = QStringLiteral(R"({"status":"PAIRED","account":{"displayName":"Lin Wei","email":"lin@example.com"}})");
const QString kCodeP1 = QStringLiteral(R"({"code":"ABCDEF","pairingId":"p1","expiresInSeconds":600})");

// The countdown's timer, ticked by the test.
class ManualTicker final : public PairingTicker {
 public:
  void start(std::function<void()> work) override {
    tick = std::move(work);
    on = true;
  }
  void stop() override {
    on = false;
    tick = nullptr;
  }
  bool running() const override { return on; }
  std::function<void()> tick;
  bool on = false;
};

class CountingLifecycle : public LifecycleArea {
 public:
  explicit CountingLifecycle(int& refreshes) : refreshes(refreshes) {}
  void refreshBackgroundState() override { ++refreshes; }

 private:
  int& refreshes;
};

struct Launcher {
  explicit Launcher(const QJsonArray& commands) {
    LauncherEnvironment environment = bundleLauncherEnvironment(bundle(), commands);
    environment.areas.pairing = [this](LauncherHost& host) {
      PairingController::Seams seams;
      seams.time.now = [this] { return now; };
      seams.time.makeTicker = [this] {
        auto made = std::make_unique<ManualTicker>();
        ticker = made.get();
        return made;
      };
      return std::make_unique<PairingController>(host, std::move(seams));
    };
    environment.areas.flightHome = [this](LauncherHost& host) { return std::make_unique<CountingHome>(host, relayResets); };
    environment.areas.machineSettings = [](LauncherHost& host) { return std::make_unique<PlaceholderMachineSettings>(host); };
    environment.areas.lifecycle = [this](LauncherHost&) { return std::make_unique<CountingLifecycle>(backgroundRefreshes); };
    environment.areas.history = [](RunClosure, std::function<void()>, std::function<void()>) {
      return std::make_unique<PlaceholderHistory>();
    };
    environment.openUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    delegate = std::make_unique<HalvixLauncher>(std::move(environment));
    testing_support::launchAndWaitForFirstFrame(*delegate);
  }

  PairingController& pairing() { return static_cast<PairingController&>(delegate->pairing()); }
  FlightPairingView& card() { return *pairing().pairingView(); }
  QString cardStatus() { return card().status->text(); }
  const SettingsPageControls& page() { return delegate->settingsControls(); }
  QString statusLine() { return page().updateStatus->text(); }
  QAbstractButton* accountButton() { return delegate->statusViews().pairingAccountButton; }
  QWidget* sheet() { return SheetHost::attachedSheet(delegate->window()); }

  // Nothing of the pairing flow is waiting for the backend.
  bool idle() {
    PairingController& p = pairing();
    return !p.checking && !p.creating && !p.pairingStatusInFlight && !p.pairingCancellationInFlight &&
           !delegate->isOperating();
  }
  bool settle() { return QTest::qWaitFor([this] { return idle(); }, 30000); }
  bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }
  // One second of the countdown, then its poll's answer.
  void step(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      now += 1;
      if (ticker && ticker->on) ticker->tick();
      ASSERT_TRUE(settle());
    }
  }
  // Buttons of the card: copy, open, retry enabled.
  std::tuple<bool, bool, bool> buttons() {
    return {card().copy->isEnabled(), card().open->isEnabled(), card().retry->isEnabled()};
  }

  double now = 1772359200;
  ManualTicker* ticker = nullptr;
  int relayResets = 0;
  int backgroundRefreshes = 0;
  std::vector<QUrl> opened;
  std::unique_ptr<HalvixLauncher> delegate;
};

int callsOf(const QStringList& arguments) { return bundle().callsOf(arguments); }

const std::tuple<bool, bool, bool> kNoCode{false, false, true};
const std::tuple<bool, bool, bool> kCodeShown{true, true, false};

class PairingFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

// ---- The account check -------------------------------------------------------------------------------------

TEST_F(PairingFlow, AFirstUnpairedLaunchRequestsACodeByItselfShowsItCountsDownAndCopiesIt) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {replyWith(kCodeP1)}),
                               scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})")})});
  EXPECT_TRUE(launcher.card().isVisible());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("正在检查设备配对状态…"));
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kCode), 1);
  EXPECT_EQ(launcher.pairing().accountState, QStringLiteral("UNPAIRED"));
  EXPECT_EQ(launcher.card().code->text(), QStringLiteral("ABC DEF"));
  EXPECT_EQ(launcher.card().countdown->text(), QStringLiteral("剩余 10:00 · 只能输入一次"));
  launcher.step();
  EXPECT_EQ(launcher.card().countdown->text(), QStringLiteral("剩余 09:59 · 只能输入一次"));
  EXPECT_EQ(launcher.card().countdown->textColor(), FlightTheme::text3);
  EXPECT_EQ(launcher.buttons(), kCodeShown);
  // The first poll went out with the code.
  EXPECT_EQ(callsOf(kStatusP1), 1);
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("等待浏览器批准，可随时取消配对。"));

  // The sidebar and the machine page say "not paired".
  EXPECT_EQ(launcher.delegate->sidebarView()->paired, false);
  EXPECT_EQ(launcher.page().pairingButton->label(), QStringLiteral("生成配对码"));
  EXPECT_EQ(launcher.page().pairingDetail->text(), QStringLiteral("尚未配对。把这台电脑连接到你的账户。"));

  launcher.card().copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ABCDEF"));
  EXPECT_EQ(launcher.card().toast->textField->text(), QStringLiteral("配对码已复制"));

  // The open button takes the built-in activation page (the reply named none).
  launcher.card().open->click();
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0].path(), QStringLiteral("/activate"));
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("已在浏览器打开激活页。请由你本人输入这个六位码。"));
}

TEST_F(PairingFlow, WithAPreviousAccountToChooseNothingIsRequestedUntilTheUserChooses) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kSwitchable)})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().accountState == QLatin1String("UNPAIRED"); }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("请选择要连接的账号，然后在浏览器中批准。"));
  EXPECT_EQ(launcher.buttons(), kNoCode);
  EXPECT_EQ(callsOf(kCode), 0);

  // The chooser's "取消" does nothing.
  launcher.pairing().createPairingCode();
  ASSERT_NE(launcher.sheet(), nullptr);
  EXPECT_EQ(launcher.sheet()->objectName(), QStringLiteral("accountChooser"));
  SheetHost::endSheet(launcher.sheet(), kChooserCancelResponse);
  QTest::qWait(200);
  EXPECT_EQ(bundle().loggedArguments(), std::vector<QStringList>{kAccount});
}

TEST_F(PairingFlow, AccountRepliesShowTheirStateOnTheRowTheCardTheTitleBarAndTheSidebar) {
  const struct {
    const char* what;
    QJsonObject reply;
    const char* state;
    const char* pairingButton;
    const char* detail;
    const char* cardStatus;  // empty: the card is hidden
    bool accountButtonShown;
    const char* accountButtonTitle;
  } cases[] = {
      {"logout pending", replyWith(R"({"status":"UNPAIRED","logoutPending":true})"), "LOGOUT_PENDING", "重新检查",
       "上次账号退出尚未确认，请点击“退出本账号”核对。", "退出结果尚未确认，请通过顶部账号入口重试退出。", true, "退出未确认"},
      {"inactive", replyWith(R"({"status":"ACCOUNT_INACTIVE"})"), "ACCOUNT_INACTIVE", "打开控制台",
       "账户当前不可用，请前往控制台检查。", "账号当前不可用，请在控制台检查后重试。", false, nullptr},
      {"no pairing configuration", failing("ENOENT"), "UNPAIRED", "生成配对码", "尚未配对。把这台电脑连接到你的账户。",
       // The first check requests a code by itself; this backend has none to give.
       "无法获取配对码（FAKE_UNSCRIPTED）。请检查网络和本机配置后重试。", false, nullptr},
      {"killed backend", killed(), "unconfirmed", "重新检查", "无法确认配对状态，请检查网络或服务后重试。",
       "无法确认设备配对状态，请检查网络或服务后重试。", false, nullptr},
      {"paired", replyWith(kPaired), "PAIRED", nullptr, "已配对 ·", "", true, "Lin Wei · lin@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kAccount, {c.reply})});
    ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().accountState != QLatin1String("checking"); }));
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(launcher.pairing().accountState, QString::fromUtf8(c.state));
    EXPECT_EQ(launcher.page().pairingButton->isHidden(), c.pairingButton == nullptr);
    if (c.pairingButton) EXPECT_EQ(launcher.page().pairingButton->label(), QString::fromUtf8(c.pairingButton));
    EXPECT_TRUE(launcher.page().pairingButton->isEnabled());
    EXPECT_EQ(launcher.page().pairingDetail->text(), QString::fromUtf8(c.detail));
    EXPECT_EQ(launcher.card().isVisible(), *c.cardStatus != 0);
    if (*c.cardStatus) {
      EXPECT_EQ(launcher.cardStatus(), QString::fromUtf8(c.cardStatus));
      EXPECT_EQ(launcher.buttons(), kNoCode);
    }
    EXPECT_EQ(launcher.accountButton()->isVisible(), c.accountButtonShown);
    if (c.accountButtonTitle) EXPECT_EQ(launcher.accountButton()->text(), QString::fromUtf8(c.accountButtonTitle));
    EXPECT_EQ(!launcher.page().pairingAccountLink->isHidden(), QLatin1String(c.state) == QLatin1String("PAIRED"));
    FlightSidebarView* sidebar = launcher.delegate->sidebarView();
    const std::optional<bool> paired = QLatin1String(c.state) == QLatin1String("PAIRED")     ? std::optional<bool>(true)
                                       : QLatin1String(c.state) == QLatin1String("UNPAIRED") ? std::optional<bool>(false)
                                                                                             : std::nullopt;
    EXPECT_EQ(sidebar->paired, paired);
  }
}

TEST_F(PairingFlow, TheAccountLabelIsPlainTextOnTheLinkTheTitleBarItsTooltipAndItsMenu) {
  Launcher launcher(QJsonArray{scripted(
      kAccount, {replyWith(R"({"status":"PAIRED","account":{"displayName":" R&D <b>Lab</b> ","email":""},)"
                           R"("dashboardUrl":"javascript:document.write"})")})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().accountState == QLatin1String("PAIRED"); }));
  ASSERT_TRUE(launcher.settle());
  const QString label = QStringLiteral("R&D <b>Lab</b>");
  EXPECT_EQ(launcher.page().pairingAccountLink->text(), QStringLiteral("R&&D <b>Lab</b>"));
  EXPECT_EQ(launcher.page().pairingAccountLink->accessibleName(), label);
  EXPECT_EQ(launcher.accountButton()->text(), QStringLiteral("R&&D <b>Lab</b>"));
  EXPECT_EQ(shownToolTip(launcher.accountButton()->toolTip()), QStringLiteral("R&D <b>Lab</b>"));
  EXPECT_EQ(launcher.delegate->sidebarView()->accountLabel, label);
  launcher.pairing().showPairingAccountMenu();
  QMenu* menu = launcher.pairing().accountMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("R&&D <b>Lab</b>"));
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("退出本账号…"));
  menu->close();

  // A dashboard address that is no https page is never opened: the account link does nothing.
  EXPECT_EQ(launcher.pairing().dashboardUrl, std::nullopt);
  EXPECT_FALSE(launcher.page().pairingAccountLink->isEnabled());
  launcher.pairing().createPairingCode();
  EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(PairingFlow, ALongAccountLabelElidesOnTheLinkAndThePairedDetailStaysWhole) {
  const QString name(160, QLatin1Char('N'));
  Launcher launcher(QJsonArray{scripted(
      kAccount, {replyWith(QStringLiteral(R"({"status":"PAIRED","account":{"displayName":"%1","email":"%2@example.com"}})")
                               .arg(name, QString(120, QLatin1Char('x'))))})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().accountState == QLatin1String("PAIRED"); }));
  ASSERT_TRUE(launcher.settle());
  launcher.delegate->openShellSettings();
  for (const QSize size : {QSize(920, 760), QSize(700, 560)}) {
    SCOPED_TRACE(size.width());
    launcher.delegate->window()->resize(size);
    QCoreApplication::processEvents();
    const QWidget* detail = launcher.page().pairingDetail;
    const QWidget* link = launcher.page().pairingAccountLink;
    const QRect buttons = launcher.page().recheckPermissionsButton->geometry();
    EXPECT_EQ(detail->width(), detail->sizeHint().width()) << "已配对 · stays whole";
    EXPECT_EQ(detail->height(), detail->sizeHint().height()) << "on one line";
    EXPECT_EQ(link->x(), detail->geometry().right() + 1 + 3) << "the link follows the detail";
    EXPECT_LT(link->geometry().right(), buttons.left()) << "the link stops before the header's buttons";
    EXPECT_LT(link->width(), link->sizeHint().width()) << "the label is elided";
  }
}

TEST_F(PairingFlow, TheAccountLinkOpensAnHttpsDashboard) {
  Launcher launcher(QJsonArray{scripted(
      kAccount, {replyWith(R"({"status":"PAIRED","dashboardUrl":"https://console.example/devices"})")})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().accountState == QLatin1String("PAIRED"); }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_TRUE(launcher.page().pairingAccountLink->isEnabled());
  launcher.page().pairingAccountLink->click();
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0], QUrl(QStringLiteral("https://console.example/devices")));
}

TEST_F(PairingFlow, RequirePairingDuringACheckDropsItsReplyAndChecksAgainKeepingTheCardForward) {
  const fs::path release = bundle().scratch() / "release-account";
  fs::remove(release);
  Launcher launcher(QJsonArray{scripted(kAccount, {held(release, kPaired), replyWith(kPaired)})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 1; }));
  launcher.delegate->window()->hide();
  launcher.pairing().requirePairing(QStringLiteral("云端身份验证失效，请重新配对。"));
  EXPECT_TRUE(launcher.delegate->window()->isVisible());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("云端身份验证失效，请重新配对。"));
  EXPECT_EQ(launcher.delegate->sidebarView()->paired, std::nullopt);
  touch(release);
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 2; }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(launcher.pairing().accountState, QStringLiteral("PAIRED"));
  // The relay refused the credential: the card stays, and the relay client is left alone.
  EXPECT_TRUE(launcher.card().isVisible());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("账户已配对，但实时服务拒绝了设备凭据。请重新检查连接。"));
  EXPECT_EQ(launcher.buttons(), kNoCode);
  EXPECT_EQ(launcher.relayResets, 0);

  // Retry re-checks the relay and the account; no code is requested.
  launcher.card().retry->click();
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("正在重新检查实时服务…"));
  EXPECT_EQ(launcher.relayResets, 1);
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kAccount), 3);
  EXPECT_EQ(callsOf(kCode), 0);

  // The relay stream recovering ends the demand and hides the card.
  launcher.pairing().endPairingAuthRequired();
  EXPECT_FALSE(launcher.card().isVisible());
}

TEST_F(PairingFlow, APresentPairingFromAnyThreadReachesTheOwnerOnTheMainThread) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kPaired)})});
  ASSERT_TRUE(launcher.settle());
  std::thread([] { PairingCoordinator::shared().presentPairing(QStringLiteral("请使用配对码连接这台 Mac。")); }).join();
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().authRequired; }));
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("请使用配对码连接这台 Mac。"));
}

TEST_F(PairingFlow, AnAccountReplyArrivingWhileACodeIsActiveLeavesTheState) {
  const fs::path release = bundle().scratch() / "release-account";
  fs::remove(release);
  Launcher launcher(QJsonArray{scripted(kAccount, {held(release, kPaired)}), scripted(kCode, {replyWith(kCodeP1)}),
                               scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})")})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 1; }));
  launcher.pairing().requestPairingCode();
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
  touch(release);
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(launcher.pairing().accountState, QStringLiteral("checking"));
  EXPECT_EQ(launcher.card().code->text(), QStringLiteral("ABC DEF"));
  // Checks are refused while the code lives.
  launcher.pairing().refreshPairingAccount();
  EXPECT_FALSE(launcher.pairing().checking);
}

// ---- The road to a paired Mac --------------------------------------------------------------------------------

TEST_F(PairingFlow, ApprovalWritesTheCredentialStartsTheBackgroundHidesTheCardAndResetsTheRelayOnce) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(QStringLiteral("/api/desktop/topology"), {answerStatus(503)})}}});
  CredentialFiles files;
  const QByteArray config = QJsonDocument(CredentialFiles::configDocument(
                                              QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()),
                                              QStringLiteral("tok-new"), QStringLiteral("m-self")))
                                .toJson(QJsonDocument::Compact);
  Launcher launcher(QJsonArray{
      scripted(kAccount, {replyWith(kUnpaired), replyWith(kPaired)}),
      scripted(kCode, {replyWith(kCodeP1)}),
      scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})"),
                           answer({writeFile(files.configPath().toStdString(), QString::fromUtf8(config)),
                                   out(R"({"status":"APPROVED"})")})}),
      scripted(kBackground, {replyWith(R"({"running":true})")})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("等待浏览器批准，可随时取消配对。"));
  EXPECT_TRUE(relay.requests().empty());

  launcher.step(10);
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kStatusP1), 2);
  EXPECT_EQ(callsOf(kBackground), 1);
  EXPECT_EQ(launcher.statusLine(), QStringLiteral("账号已配对，后台正在运行。"));
  EXPECT_GE(launcher.backgroundRefreshes, 1);
  EXPECT_FALSE(launcher.pairing().pairingCodeActive());
  EXPECT_FALSE(launcher.pairing().pairingTimerRunning());
  EXPECT_EQ(launcher.pairing().accountState, QStringLiteral("PAIRED"));
  EXPECT_FALSE(launcher.card().isVisible());
  EXPECT_EQ(launcher.relayResets, 1);
  EXPECT_EQ(launcher.page().pairingAccountLink->text(), QStringLiteral("Lin Wei · lin@example.com"));
  EXPECT_EQ(launcher.delegate->sidebarView()->paired, true);

  // The relay client now asks with the credential the approval wrote.
  ASSERT_TRUE(launcher.waitFor([&] {
    for (const QJsonObject& request : relay.requests(QStringLiteral("/api/desktop/topology"))) {
      if (request.value("headers").toObject().value("authorization").toString() == QStringLiteral("Bearer tok-new"))
        return true;
    }
    return false;
  }));
  // A later check while paired leaves the relay client alone.
  launcher.pairing().refreshPairingAccount();
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(launcher.relayResets, 1);
}

// ---- The code's life ---------------------------------------------------------------------------------------

TEST_F(PairingFlow, FailedPollsStretchTheIntervalAndASuccessfulOneBringsItBack) {
  Launcher launcher(QJsonArray{
      scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {replyWith(kCodeP1)}),
      scripted(kStatusP1, {failing("NETWORK_DOWN"), failing("NETWORK_DOWN"), replyWith(R"({"status":"PENDING"})")})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kStatusP1), 1);
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("暂时无法核对配对结果，正在重试；请保持窗口打开。"));
  // Polls at once, then 20 ticks after one failure, 40 after two, 10 after a success; the countdown's first
  // update at the start is its first tick.
  const struct {
    int tick, polls;
  } marks[] = {{18, 1}, {19, 2}, {58, 2}, {59, 3}, {68, 3}, {69, 4}};
  int tick = 0;
  for (const auto& mark : marks) {
    launcher.step(mark.tick - tick);
    tick = mark.tick;
    EXPECT_EQ(callsOf(kStatusP1), mark.polls) << "tick " << tick;
  }
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("等待浏览器批准，可随时取消配对。"));
}

TEST_F(PairingFlow, AnExpiredCodeTurnsRedAndPollingGivesUpAMinuteLaterKeepingTheCode) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}),
                               scripted(kCode, {replyWith(R"({"code":"ABCDEF","pairingId":"p1","expiresInSeconds":0})")}),
                               scripted(kStatusP1, {replyWith(R"({"status":"SOMETHING"})")})});
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(launcher.pairing().pairingLifetime, 1);
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("配对状态暂不可确认，正在重试。"));
  EXPECT_EQ(launcher.card().countdown->text(), QStringLiteral("剩余 00:01 · 只能输入一次"));
  launcher.step();
  EXPECT_EQ(launcher.card().countdown->text(), QStringLiteral("已过期 · 请重新获取"));
  EXPECT_EQ(launcher.card().countdown->textColor(), FlightTheme::err);
  EXPECT_EQ(launcher.buttons(), kNoCode);
  launcher.step(60);
  EXPECT_TRUE(launcher.pairing().pairingTimerRunning());
  launcher.step();
  EXPECT_FALSE(launcher.pairing().pairingTimerRunning());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("配对结果未能确认，请检查网络后重新获取或在账户控制台核对。"));
  EXPECT_TRUE(launcher.pairing().pairingCodeActive());
  EXPECT_EQ(launcher.card().code->text(), QStringLiteral("ABC DEF"));
}

TEST_F(PairingFlow, FinalStatusesEndTheCodeAndKeepItsText) {
  const struct {
    const char* status;
    const char* text;
  } cases[] = {{"EXPIRED", "配对码已过期，请重新获取。"},
               {"REJECTED", "配对请求已被拒绝，可以重新获取。"},
               {"CANCELLED", "配对已取消，可以重新获取。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {replyWith(kCodeP1)}),
                                 scripted(kStatusP1, {replyWith(QStringLiteral(R"({"status":"%1"})").arg(c.status))})});
    ASSERT_TRUE(launcher.waitFor([] { return callsOf(kStatusP1) == 1; }));
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(launcher.cardStatus(), QString::fromUtf8(c.text));
    EXPECT_EQ(launcher.card().code->text(), QStringLiteral("ABC DEF"));
    EXPECT_EQ(launcher.buttons(), kNoCode);
    EXPECT_FALSE(launcher.pairing().pairingCodeActive());
    EXPECT_FALSE(launcher.pairing().pairingTimerRunning());
  }
}

TEST_F(PairingFlow, BadCodeRepliesAreFailedRequestsAndAnOptionLikeIdIsNeverPassedOn) {
  const struct {
    const char* what;
    QJsonObject reply;
    const char* code;
  } cases[] = {
      {"id like an option", replyWith(R"({"code":"ABCDEF","pairingId":"-x"})"), "UPDATE_FAILED"},
      {"no code", replyWith(R"({"pairingId":"p1"})"), "UPDATE_FAILED"},
      {"killed", killed(), "UPDATE_FAILED"},
      {"failing", failing("RELAY_DOWN"), "RELAY_DOWN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {c.reply})});
    ASSERT_TRUE(launcher.waitFor([] { return callsOf(kCode) == 1; }));
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(launcher.cardStatus(),
              QStringLiteral("无法获取配对码（%1）。请检查网络和本机配置后重试。").arg(QString::fromLatin1(c.code)));
    EXPECT_EQ(launcher.buttons(), kNoCode);
    EXPECT_FALSE(launcher.pairing().pairingCodeActive());
    EXPECT_TRUE(launcher.page().pairingButton->isEnabled());
    for (const QStringList& call : bundle().loggedArguments()) EXPECT_FALSE(call.contains(QStringLiteral("-x"))) << call.join(' ').toStdString();
  }
  Launcher already(QJsonArray{scripted(kAccount, {replyWith(kUnpaired), replyWith(kPaired)}),
                              scripted(kCode, {failing("ALREADY_PAIRED")})});
  ASSERT_TRUE(already.waitFor([] { return callsOf(kAccount) == 2; }));
  ASSERT_TRUE(already.settle());
  EXPECT_EQ(already.pairing().accountState, QStringLiteral("PAIRED"));
}

// ---- Cancellation and retry ----------------------------------------------------------------------------------

TEST_F(PairingFlow, CancelDuringTheCodeRequestShowsTheCodeThenCancelsIt) {
  const fs::path release = bundle().scratch() / "release-code";
  fs::remove(release);
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {held(release, kCodeP1)}),
                               scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})")}),
                               scripted(kCancelP1, {replyWith(R"({"status":"CANCELLED"})")})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kCode) == 1; }));
  launcher.card().cancel->click();
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("正在等待配对请求结束，然后取消。"));
  // Retry is refused while the request runs.
  launcher.pairing().retryPairing();
  touch(release);
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kCancelP1) == 1; }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kCode), 1);
  EXPECT_EQ(launcher.card().code->text(), QStringLiteral("——— ———"));
  EXPECT_EQ(launcher.card().countdown->text(), QString());
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("配对已取消，可以重新获取。"));
  EXPECT_EQ(launcher.buttons(), kNoCode);
  EXPECT_FALSE(launcher.pairing().pairingTimerRunning());
}

TEST_F(PairingFlow, CancelWithoutACodeSendsNothing) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kSwitchable)})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 1; }));
  ASSERT_TRUE(launcher.settle());
  launcher.card().cancel->click();
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("已取消配对，可重新获取。"));
  EXPECT_EQ(launcher.buttons(), kNoCode);
  QTest::qWait(200);
  EXPECT_EQ(bundle().loggedArguments(), std::vector<QStringList>{kAccount});
}

TEST_F(PairingFlow, ACodeApprovedBeforeTheCancelProceedsWithoutRaisingTheWindow) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired), replyWith(kPaired)}),
                               scripted(kCode, {replyWith(kCodeP1)}),
                               scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})")}),
                               scripted(kCancelP1, {replyWith(R"({"status":"APPROVED"})")}),
                               scripted(kBackground, {replyWith(R"({"running":false,"canStart":false})")})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kStatusP1) == 1; }));
  ASSERT_TRUE(launcher.settle());
  launcher.card().cancel->click();
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("正在确认取消结果…"));
  EXPECT_EQ(launcher.buttons(), std::make_tuple(false, false, false));
  launcher.delegate->window()->hide();
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kBackground) == 1; }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_FALSE(launcher.delegate->window()->isVisible());
  EXPECT_EQ(launcher.statusLine(), QStringLiteral("配对已确认，后台尚不能安全启动；请检查原操作状态。"));
  EXPECT_EQ(launcher.pairing().accountState, QStringLiteral("PAIRED"));
}

TEST_F(PairingFlow, ACancelWithoutStatusAsksTheCodeStateAndUnknownKeepsTheCode) {
  const struct {
    const char* what;
    QJsonObject cancelReply;
    QJsonObject laterStatus;
    const char* text;
    bool codeActive;
  } cases[] = {
      {"status says cancelled", replyWith("{}"), replyWith(R"({"status":"CANCELLED"})"), "配对已取消，可以重新获取。", false},
      {"both fail", failing("X"), failing("Y"), "无法确认取消结果，请检查网络后重试；若已批准，请在账户控制台核对。", true},
      {"still pending", replyWith(R"({"status":"PENDING"})"), replyWith(R"({"status":"PENDING"})"),
       "无法确认取消结果，请检查网络后重试；若已批准，请在账户控制台核对。", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {replyWith(kCodeP1)}),
                                 scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})"), c.laterStatus}),
                                 scripted(kCancelP1, {c.cancelReply})});
    ASSERT_TRUE(launcher.waitFor([] { return callsOf(kStatusP1) == 1; }));
    ASSERT_TRUE(launcher.settle());
    launcher.card().cancel->click();
    ASSERT_TRUE(launcher.waitFor([&] { return !launcher.pairing().pairingCancellationInFlight; }));
    EXPECT_EQ(launcher.cardStatus(), QString::fromUtf8(c.text));
    EXPECT_EQ(launcher.pairing().pairingCodeActive(), c.codeActive);
    EXPECT_TRUE(launcher.card().retry->isEnabled());
    EXPECT_FALSE(launcher.pairing().pairingTimerRunning());
    if (c.codeActive) EXPECT_EQ(launcher.card().code->text(), QStringLiteral("ABC DEF"));
  }
}

TEST_F(PairingFlow, RetryWithAnActiveCodeCancelsItAndRequestsANewOne) {
  Launcher launcher(QJsonArray{
      scripted(kAccount, {replyWith(kUnpaired)}),
      scripted(kCode, {replyWith(kCodeP1), replyWith(R"({"code":"XYZ789","pairingId":"p2"})")}),
      scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})")}),
      scripted({"pairing-status", "--code", "p2"}, {replyWith(R"({"status":"PENDING"})")}),
      scripted(kCancelP1, {replyWith(R"({"status":"CANCELLED"})")})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kStatusP1) == 1; }));
  ASSERT_TRUE(launcher.settle());
  // An expired code enables retry.
  launcher.step(600);
  ASSERT_TRUE(launcher.card().retry->isEnabled());
  launcher.card().retry->click();
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kCode) == 2; }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kCancelP1), 1);
  EXPECT_EQ(launcher.pairing().activePairingId, QStringLiteral("p2"));
  EXPECT_EQ(launcher.card().code->text(), QStringLiteral("XYZ 789"));
  EXPECT_EQ(launcher.buttons(), kCodeShown);
}

TEST_F(PairingFlow, RetryWithoutDemandReChecksTheAccount) {
  Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(R"({"status":"UNPAIRED","logoutPending":true})")})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 1; }));
  ASSERT_TRUE(launcher.settle());
  launcher.card().retry->click();
  EXPECT_EQ(launcher.cardStatus(), QStringLiteral("正在重新检查设备配对状态…"));
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 2; }));
}

// ---- Another account and logout ------------------------------------------------------------------------------

TEST_F(PairingFlow, AnotherAccountAlreadyPairedIsActivatedDirectly) {
  Launcher launcher(QJsonArray{
      scripted(kAccount, {replyWith(kSwitchable), replyWith(kPaired)}),
      scripted(kPrepare, {replyWith(R"({"configPath":"/data/second/config.json","status":"PAIRED"})")}),
      scripted({"account-activate", "--config", "/data/second/config.json"},
               {replyWith(R"({"activated":true,"backgroundReady":true})")})});
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 1; }));
  ASSERT_TRUE(launcher.settle());
  launcher.pairing().createPairingCode();
  ASSERT_NE(launcher.sheet(), nullptr);
  SheetHost::endSheet(launcher.sheet(), kChooserAnotherResponse);
  ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 2; }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf({"account-activate", "--config", "/data/second/config.json"}), 1);
  EXPECT_EQ(callsOf(kCode), 0);
  EXPECT_EQ(launcher.statusLine(), QStringLiteral("新账号已连接，后台已启动。"));
  EXPECT_GE(launcher.backgroundRefreshes, 1);
  EXPECT_EQ(launcher.pairing().accountState, QStringLiteral("PAIRED"));
}

TEST_F(PairingFlow, TheApprovedCodeOfAPreparedConfigurationActivatesThatAccount) {
  const QStringList activate{"account-activate", "--config", "/data/second/config.json"};
  Launcher launcher(QJsonArray{
      scripted(kAccount, {replyWith(kSwitchable), replyWith(kPaired)}),
      scripted(kPrepare, {replyWith(R"({"configPath":"/data/second/config.json"})")}),
      scripted({"pairing-code", "--json", "--ttl", "600", "--config", "/data/second/config.json"}, {replyWith(kCodeP1)}),
      scripted({"pairing-status", "--code", "p1", "--config", "/data/second/config.json"},
               {replyWith(R"({"status":"PENDING"})"), replyWith(R"({"status":"APPROVED"})")}),
      scripted(activate, {replyWith(R"({"activated":true,"backgroundReady":true})")})});
  ASSERT_TRUE(launcher.settle());
  launcher.pairing().prepareAnotherAccount();
  ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
  ASSERT_TRUE(launcher.settle());
  // The poll that finds the code approved ends the code's window and activates the account it was made for.
  launcher.step(10);
  ASSERT_TRUE(launcher.waitFor([&] { return callsOf(activate) == 1; }));
  ASSERT_TRUE(launcher.settle());
  EXPECT_EQ(callsOf(kBackground), 0);
  EXPECT_EQ(launcher.statusLine(), QStringLiteral("新账号已连接，后台已启动。"));
  EXPECT_FALSE(launcher.pairing().pairingCodeActive());
}

TEST_F(PairingFlow, APreparedConfigurationGetsItsOwnCodeAndCancelDuringPrepareRequestsNone) {
  {
    SCOPED_TRACE("code for the prepared configuration");
    const QStringList code{"pairing-code", "--json", "--ttl", "600", "--config", "/data/second/config.json"};
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kSwitchable)}),
                                 scripted(kPrepare, {replyWith(R"({"configPath":"/data/second/config.json"})")}),
                                 scripted(code, {replyWith(kCodeP1)}),
                                 scripted({"pairing-status", "--code", "p1", "--config", "/data/second/config.json"},
                                          {replyWith(R"({"status":"PENDING"})")})});
    ASSERT_TRUE(launcher.settle());
    launcher.pairing().prepareAnotherAccount();
    ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(callsOf(code), 1);
    EXPECT_EQ(launcher.pairing().activePairingConfig, QStringLiteral("/data/second/config.json"));
  }
  {
    SCOPED_TRACE("cancel while preparing");
    const fs::path release = bundle().scratch() / "release-prepare";
    fs::remove(release);
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kSwitchable)}),
                                 scripted(kPrepare, {held(release, R"({"configPath":"/data/second/config.json"})")})});
    ASSERT_TRUE(launcher.settle());
    launcher.pairing().prepareAnotherAccount();
    EXPECT_EQ(launcher.cardStatus(), QStringLiteral("正在准备新的账号连接…"));
    launcher.card().cancel->click();
    touch(release);
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(launcher.cardStatus(), QStringLiteral("已取消配对，可以重新获取。"));
    EXPECT_EQ(launcher.buttons(), kNoCode);
    QTest::qWait(200);
    EXPECT_EQ(bundle().loggedArguments(), (std::vector<QStringList>{kAccount, kPrepare}));
  }
  {
    SCOPED_TRACE("a prepared path like an option");
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kSwitchable)}),
                                 scripted(kPrepare, {replyWith(R"({"configPath":"-x"})")})});
    ASSERT_TRUE(launcher.settle());
    launcher.pairing().prepareAnotherAccount();
    ASSERT_TRUE(launcher.waitFor([] { return callsOf(kPrepare) == 1; }));
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(launcher.cardStatus(), QStringLiteral("无法获取配对码（UPDATE_FAILED）。请检查网络和本机配置后重试。"));
    EXPECT_EQ(bundle().loggedArguments(), (std::vector<QStringList>{kAccount, kPrepare}));
  }
}

TEST_F(PairingFlow, LogoutIsRefusedWhileACodeIsShownAndReportsEachOutcomeThenChecks) {
  {
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kUnpaired)}), scripted(kCode, {replyWith(kCodeP1)}),
                                 scripted(kStatusP1, {replyWith(R"({"status":"PENDING"})")})});
    ASSERT_TRUE(launcher.waitFor([&] { return launcher.pairing().activePairingId.has_value(); }));
    launcher.pairing().logoutAccount();
    EXPECT_EQ(launcher.sheet(), nullptr);
  }
  const struct {
    const char* what;
    QJsonObject reply;
    const char* status;
    int relayResets;  // only a confirmed logout took the credential away
  } cases[] = {
      {"logged out", replyWith(R"({"loggedOut":true})"), "已退出账号并解除本机连接。重新使用时请先配对。", 1},
      {"service cannot", failing("ACCOUNT_LOGOUT_UNAVAILABLE"), "账号服务暂不支持客户端退出；后台没有停止，请稍后更新服务。", 0},
      {"other failure", failing("APP_CONTROL_BUSY"), "未能确认账号退出（APP_CONTROL_BUSY）。请检查连接和后台状态，再重试同一操作。", 0},
      {"unconfirmed", replyWith(R"({"loggedOut":false})"), "未能确认账号退出（UPDATE_FAILED）。请检查连接和后台状态，再重试同一操作。", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kPaired), replyWith(kUnpaired)}), scripted(kLogout, {c.reply})});
    ASSERT_TRUE(launcher.settle());
    const int resetsBefore = launcher.relayResets;
    launcher.pairing().showPairingAccountMenu();
    ASSERT_NE(launcher.pairing().accountMenu(), nullptr);
    launcher.pairing().accountMenu()->actions()[1]->trigger();
    ASSERT_NE(launcher.sheet(), nullptr);
    SheetHost::endSheet(launcher.sheet(), 1000);
    EXPECT_EQ(launcher.statusLine(), QStringLiteral("正在停止后台并解除账号连接…"));
    EXPECT_TRUE(launcher.delegate->isOperating());
    ASSERT_TRUE(launcher.waitFor([] { return callsOf(kAccount) == 2; }));
    ASSERT_TRUE(launcher.settle());
    EXPECT_EQ(launcher.statusLine(), QString::fromUtf8(c.status));
    EXPECT_GE(launcher.backgroundRefreshes, 1);
    EXPECT_EQ(callsOf(kLogout), 1);
    EXPECT_EQ(launcher.relayResets - resetsBefore, c.relayResets);
  }
  {
    SCOPED_TRACE("declined");
    Launcher launcher(QJsonArray{scripted(kAccount, {replyWith(kPaired)})});
    ASSERT_TRUE(launcher.settle());
    launcher.pairing().logoutAccount();
    ASSERT_NE(launcher.sheet(), nullptr);
    SheetHost::endSheet(launcher.sheet(), 1001);
    QTest::qWait(200);
    EXPECT_EQ(callsOf(kLogout), 0);
    EXPECT_FALSE(launcher.delegate->isOperating());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "pairing_flow_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
