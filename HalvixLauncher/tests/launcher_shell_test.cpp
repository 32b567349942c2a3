// The application delegate with the real shell (offscreen): launch order, flavours, the topology preview,
// activation, the run closure, window size and sidebar rules, the title strip, the status line, navigation,
// shortcuts, sheets and the settings page. The neighbouring areas are recording stand-ins.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTest>

#include "KitTestSupport.h"
#include "kit/ActionButton.h"
#include "kit/CompactSwitch.h"
#include "kit/ConnectionStatusRow.h"
#include "kit/KitLabel.h"
#include "kit/LinkButton.h"
#include "kit/WrappingLabel.h"
#include "kit/SheetHost.h"
#include "kit/SidebarNavigationButton.h"
#include "kit/core/FlightTheme.h"
#include "home/FlightHomeController.h"
#include "relay/FlightPairingView.h"
#include "shell/ShellSidebar.h"
#include "support/RecordingAreas.h"

#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"

namespace {

using testing_support::AreaRecord;
using testing_support::LauncherRig;
using testing_support::sandboxFlavour;

class LauncherShell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ReduceMotionScope still{true};
};

const std::vector<std::string> kLaunchChecks = {
    "refreshPairingAccount", "refreshMobileStatus",         "refreshBrowserStatus",
    "refreshBackgroundState", "refreshToolPrivacy",         "refreshDocuments",
    "refreshDesktopPermissions", "prepareChromeExtensionHost", "startChromeExtensionStatusMonitoring"};

std::vector<std::string> withoutTreeSelection(std::vector<std::string> calls) {
  std::erase(calls, "selectCurrentTree");
  return calls;
}

// The page the user sees: the visible one of the page host's pages.
QString visiblePage(HalvixLauncher& launcher) {
  if (launcher.devicePage()->isVisible()) {
    return launcher.settingsControls().shellSettingsScroll->isVisible() ? QStringLiteral("settings") : QStringLiteral("device");
  }
  if (launcher.privacyPage()->isVisible()) return QStringLiteral("privacy");
  if (launcher.machineLibraryController()->view()->isVisible()) return QStringLiteral("library");
  if (launcher.plansController()->view()->isVisible()) return QStringLiteral("plans");
  if (launcher.historyController()->view()->isVisible()) return QStringLiteral("history");
  return QStringLiteral("none");
}

QStringList currentItems(HalvixLauncher& launcher) {
  QStringList current;
  for (SidebarNavigationButton* item : launcher.sidebar()->items()) {
    if (item->isCurrent()) current << item->text();
  }
  return current;
}

TEST_F(LauncherShell, LaunchBuildsTheAreasThenRunsTheChecksInOrder) {
  const struct {
    const char* what;
    QStringList arguments;
    bool sessionsLoaded;
    bool pairingCardShown;
    std::vector<std::string> tail;
  } cases[] = {
      {"plain start", {}, false, true, {"loadSessions:reset"}},
      {"after an update", {"HalvixLauncher", "--chrome-extension-reconnect"}, false, true,
       {"waitForChromeExtensionConnection", "loadSessions:reset"}},
      {"history already loaded", {}, true, true, {}},
      {"no pairing card over the pages", {}, false, false, {"loadSessions:reset"}},
  };
  const std::vector<std::string> devicePage = {"makeFlightHome", "showPermissions:pending"};
  for (const auto& c : cases) {
    LaunchFlavour flavour;
    flavour.arguments = c.arguments;
    LauncherRig rig(flavour);
    rig.record->sessionsLoaded = c.sessionsLoaded;
    rig.record->pairingCardShown = c.pairingCardShown;
    rig.launcher->applicationDidFinishLaunching();
    std::vector<std::string> expected = {"makeHistoryController", "makePlansController", "makeMachineLibraryController",
                                         "adoptCoordinator"};
    // The device page is seen in the first frame only when no card covers it; else it waits with the checks.
    if (!c.pairingCardShown) expected.insert(expected.end(), devicePage.begin(), devicePage.end());
    EXPECT_EQ(withoutTreeSelection(rig.record->calls), expected) << c.what << ": the checks wait for the first frame";
    EXPECT_EQ(rig.launcher->flightHomeView() != nullptr, !c.pairingCardShown) << c.what;
    EXPECT_EQ(rig.launcher->settingsPage() != nullptr, !c.pairingCardShown) << c.what;
    EXPECT_FALSE(rig.launcher->launchFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.launcher->launchFinished(); })) << c.what;
    EXPECT_TRUE(rig.launcher->window()->isVisible()) << c.what << ": they came after the window was drawn";
    // Made before any check can answer into it.
    if (c.pairingCardShown) expected.insert(expected.end(), devicePage.begin(), devicePage.end());
    expected.insert(expected.end(), kLaunchChecks.begin(), kLaunchChecks.end());
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(withoutTreeSelection(rig.record->calls), expected) << c.what;
    // The device page is shown, whole, with its item current.
    EXPECT_EQ(visiblePage(*rig.launcher), QStringLiteral("device")) << c.what;
    EXPECT_TRUE(rig.launcher->flightHomeView()->isVisible()) << c.what;
    EXPECT_EQ(currentItems(*rig.launcher), QStringList{QStringLiteral("这台 Mac")}) << c.what;
  }
}

TEST_F(LauncherShell, FlavourDecidesStatusItemPairingCardTitleAndConsoleLink) {
  const struct {
    const char* what;
    LaunchFlavour flavour;
    bool statusItem, pairingCard, previewShown, coordinator, accountButton;
    const char* title;
  } cases[] = {
      {"release", {}, true, true, false, true, true, "Halvix"},
      {"sandbox", sandboxFlavour(), false, false, false, false, false, "Halvix · 模拟"},
      {"sandbox with the pairing preview", sandboxFlavour({{"HALVIX_PAIRING_PREVIEW", "1"}}), false, true, true, false,
       false, "Halvix · 模拟"},
      {"sandbox with another preview value", sandboxFlavour({{"HALVIX_PAIRING_PREVIEW", "true"}}), false, false, false,
       false, false, "Halvix · 模拟"},
      {"release with the pairing preview", [] {
         LaunchFlavour f;
         f.environment.insert("HALVIX_PAIRING_PREVIEW", "1");
         return f;
       }(), true, true, false, true, true, "Halvix"},
  };
  for (const auto& c : cases) {
    LauncherRig rig(c.flavour);
    testing_support::launchAndWaitForFirstFrame(*rig.launcher);
    HalvixLauncher& launcher = *rig.launcher;
    EXPECT_EQ(launcher.statusItem() != nullptr, c.statusItem) << c.what;
    EXPECT_EQ(launcher.pairingView() != nullptr, c.pairingCard) << c.what;
    const auto calls = rig.record->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "adoptCoordinator") == 1, c.coordinator) << c.what;
    EXPECT_EQ(launcher.titlebar()->titleButton->text(), QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(launcher.titlebar()->accountButton != nullptr, c.accountButton) << c.what;
    EXPECT_EQ(launcher.statusViews().pairingAccountButton != nullptr, c.accountButton) << c.what;
    EXPECT_NE(launcher.statusViews().sidebarStatusDot, nullptr) << c.what;
    EXPECT_NE(launcher.statusViews().backgroundBadge, nullptr) << c.what;
    EXPECT_EQ(launcher.settingsControls().consoleLink->isHidden(), c.flavour.sandboxClient) << c.what;
    EXPECT_EQ(launcher.sidebar()->sidebarVersion->text(),
              c.flavour.sandboxClient ? QStringLiteral("v\u2014 · sandbox") : QStringLiteral("v\u2014"))
        << c.what;
    auto* card = qobject_cast<FlightPairingView*>(launcher.pairingView());
    EXPECT_EQ(card && card->isVisible(), c.previewShown) << c.what;
    if (c.previewShown) {
      EXPECT_EQ(card->code->text(), QStringLiteral("000 000"));
      EXPECT_EQ(card->countdown->text(), QStringLiteral("剩余 09:59 · 只能输入一次"));
      EXPECT_EQ(card->status->text(), QStringLiteral("等待浏览器批准。"));
      EXPECT_TRUE(card->copy->isEnabled());
      EXPECT_TRUE(card->open->isEnabled());
      EXPECT_FALSE(card->retry->isEnabled());
      // Above every page.
      EXPECT_EQ(launcher.pageHost()->children().last(), card);
    }
  }
}

TEST_F(LauncherShell, OnlyTheSandboxReadsTheLightAppearanceSwitchAndOnlyExactlyLight) {
  const struct {
    LaunchFlavour flavour;
    Appearance after;
  } cases[] = {
      {sandboxFlavour({{"HALVIX_SHELL_APPEARANCE", "light"}}), Appearance::aqua},
      {sandboxFlavour({{"HALVIX_SHELL_APPEARANCE", "Light"}}), Appearance::darkAqua},
      {sandboxFlavour({{"HALVIX_SHELL_APPEARANCE", "dark"}}), Appearance::darkAqua},
      {sandboxFlavour(), Appearance::darkAqua},
      {[] {
         LaunchFlavour f;
         f.environment.insert("HALVIX_SHELL_APPEARANCE", "light");
         return f;
       }(),
       Appearance::darkAqua},
  };
  for (const auto& c : cases) {
    AppearanceScope dark(Appearance::darkAqua);
    LauncherRig rig(c.flavour);
    rig.launcher->applicationDidFinishLaunching();
    EXPECT_EQ(drawingAppearance(), c.after) << c.flavour.environment.value("HALVIX_SHELL_APPEARANCE").toStdString();
  }
}

TEST_F(LauncherShell, TopologyPreviewOpensOneDarkWindowAndRunsNoChecks) {
  AppearanceScope light(Appearance::aqua);
  LaunchFlavour flavour;
  flavour.topologyPreview = true;
  LauncherRig rig(flavour);
  const int windowsBefore = int(QApplication::topLevelWidgets().size());
  rig.launcher->applicationDidFinishLaunching();
  QWidget* window = rig.launcher->mainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Halvix · 本地模拟预览"));
  EXPECT_EQ(window->size(), QSize(1000, 760));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(drawingAppearance(), Appearance::darkAqua);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1);
  EXPECT_EQ(rig.record->calls, std::vector<std::string>{"makeFlightHome"});
  EXPECT_EQ(rig.launcher->sidebar(), nullptr);
  EXPECT_EQ(rig.launcher->historyController(), nullptr);
  rig.launcher->applicationDidBecomeActive();
  rig.launcher->windowDidResize();
  EXPECT_EQ(rig.record->calls, std::vector<std::string>{"makeFlightHome"});
}

TEST_F(LauncherShell, TheFlightHomeReachesTheHistoryAreaOnlyWhereThereIsOne) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  FlightHomeController home(*rig.launcher);
  FlightHistoryController* history = home.historyController();
  ASSERT_NE(history, nullptr);
  rig.record->clear();
  history->updateTopology(FlightTopologySnapshot{});
  history->clearTopologyContext();
  history->switchHistory(QStringLiteral("/backups/a/config.json"));
  EXPECT_EQ(history->historyConfigPath(), QStringLiteral("/backups/a/config.json"));
  EXPECT_EQ(rig.record->only({"updateTopology", "clearTopologyContext", "switchHistory"}),
            (std::vector<std::string>{"updateTopology", "clearTopologyContext", "switchHistory"}));

  LaunchFlavour preview;
  preview.topologyPreview = true;
  LauncherRig previewRig(preview);
  previewRig.launcher->applicationDidFinishLaunching();
  EXPECT_EQ(FlightHomeController(*previewRig.launcher).historyController(), nullptr);
}

TEST_F(LauncherShell, ActivationStopsTheMonitorThenRechecksAndReadsTheExtensionOnlyWhenPrepared) {
  const std::vector<std::string> rechecks = {"stopPermissionMonitor", "refreshPairingAccount", "refreshMobileStatus",
                                             "refreshBrowserStatus",  "refreshBackgroundState", "refreshToolPrivacy",
                                             "refreshDocuments",      "refreshDesktopPermissions"};
  for (std::optional<bool> prepared : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
    LauncherRig rig;
    rig.launcher->applicationDidFinishLaunching();
    rig.record->clear();
    rig.record->chromeExtensionPrepared = prepared;
    rig.launcher->applicationDidBecomeActive();
    std::vector<std::string> expected = rechecks;
    if (prepared == true) expected.push_back("refreshChromeExtensionStatus");
    EXPECT_EQ(rig.record->calls, expected);
  }
  // The sandbox client waits for its flight home.
  LauncherRig sandbox(sandboxFlavour());
  sandbox.launcher->applicationDidBecomeActive();
  EXPECT_TRUE(sandbox.record->calls.empty());
}

TEST_F(LauncherShell, AfterAnotherApplicationCameToTheFrontAClickOrKeyInTheWindowIsTheReturn) {
  // The simulated desktop's applications take no focus: its workspace notices say who is in front.
  const auto desktop = plat::sim::Desktop::from_json("{}");
  plat::install(desktop);
  LauncherRig rig;
  testing_support::launchAndWaitForFirstFrame(*rig.launcher);
  QWidget* window = rig.launcher->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const auto returns = [&] { return rig.record->only({"stopPermissionMonitor"}).size(); };
  int pid = 4194710;
  const auto bringToFront = [&](const char* identifier) {
    rig.record->clear();
    desktop->apply(R"({"launch": {"takesFront": true, "process": {"pid": )" + std::to_string(++pid) +
                   R"(, "executable": "/a", "app": {"name": "A", "bundleId": ")" + identifier + R"("}}}})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.record->only({"workspaceAppActivated:" + std::string(identifier)}).empty(); }));
  };

  // While the launcher is in front, clicks are only clicks.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_EQ(returns(), 0u);

  bringToFront("com.apple.systempreferences");
  // A press on a floating panel that never takes the focus (the drag guides) is not a return...
  QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  panel.resize(200, 100);
  panel.show();
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(returns(), 0u);
  // ...a click into the main window is, once.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_EQ(rig.record->calls.at(1), "stopPermissionMonitor");
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_EQ(returns(), 1u);

  // A key press counts too; the window system's own activation ends the watch as well.
  bringToFront("com.example.editor");
  QTest::keyClick(window, Qt::Key_Shift);
  EXPECT_EQ(returns(), 1u);
  bringToFront("com.example.editor");
  rig.launcher->applicationDidBecomeActive();
  QTest::keyClick(window, Qt::Key_Shift);
  EXPECT_EQ(returns(), 1u) << "only the window system's activation";
  plat::install(plat::sim::Desktop::from_json("{}"));
}

TEST_F(LauncherShell, RunClosureAnswersAppUnavailableAtOnceOnceTheDelegateIsGone) {
  LauncherRig rig;
  RunClosure run = rig.launcher->makeRunClosure();
  rig.launcher.reset();
  std::optional<std::tuple<int, bool, QString>> answer;
  run({QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("status")},
      [&](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
        answer = std::make_tuple(status, reply.has_value(), code);
      });
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::make_tuple(1, false, QStringLiteral("APP_UNAVAILABLE")));
}

TEST_F(LauncherShell, WindowSizeComesFromTheScreenAndTheSandboxWidth) {
  const struct {
    const char* what;
    LaunchFlavour flavour;
    std::optional<QRectF> screen;
    QSize size;
  } cases[] = {
      {"1440 x 900 screen", {}, QRectF(0, 0, 1440, 900), {920, 760}},
      {"no screen", {}, std::nullopt, {872, 752}},
      {"width 2500", sandboxFlavour({{"HALVIX_SHELL_WIDTH", "2500"}}), QRectF(0, 0, 1440, 900), {2000, 760}},
      {"width 500", sandboxFlavour({{"HALVIX_SHELL_WIDTH", "500"}}), QRectF(0, 0, 1440, 900), {700, 760}},
      {"width abc", sandboxFlavour({{"HALVIX_SHELL_WIDTH", "abc"}}), QRectF(0, 0, 1440, 900), {920, 760}},
      {"width inf", sandboxFlavour({{"HALVIX_SHELL_WIDTH", "inf"}}), QRectF(0, 0, 1440, 900), {920, 760}},
      {"width 900px", sandboxFlavour({{"HALVIX_SHELL_WIDTH", "900px"}}), QRectF(0, 0, 1440, 900), {920, 760}},
      {"width ' 900'", sandboxFlavour({{"HALVIX_SHELL_WIDTH", " 900"}}), QRectF(0, 0, 1440, 900), {920, 760}},
      {"release ignores the width", [] {
         LaunchFlavour f;
         f.environment.insert("HALVIX_SHELL_WIDTH", "2500");
         return f;
       }(), QRectF(0, 0, 1440, 900), {920, 760}},
  };
  for (const auto& c : cases) {
    LauncherRig rig(c.flavour, c.screen);
    rig.launcher->applicationDidFinishLaunching();
    EXPECT_EQ(rig.launcher->window()->size(), c.size) << c.what;
    EXPECT_EQ(rig.launcher->window()->minimumSize(), QSize(700, 560)) << c.what;
  }
}

TEST_F(LauncherShell, SidebarCollapsesBelow880UntilTheUserChoosesAndThenKeepsTheChoice) {
  for (const auto& [width, collapsed] : {std::pair{"879", true}, std::pair{"880", false}}) {
    LauncherRig rig(sandboxFlavour({{"HALVIX_SHELL_WIDTH", width}}));
    rig.launcher->applicationDidFinishLaunching();
    EXPECT_EQ(rig.launcher->sidebar()->sidebarCollapsed, collapsed) << width;
    EXPECT_EQ(rig.launcher->sidebarView()->width(), collapsed ? 56 : 220) << width;
  }

  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  ShellWindow* window = rig.launcher->window();
  window->resize(860, 700);
  EXPECT_TRUE(rig.launcher->sidebar()->sidebarCollapsed);
  window->resize(1200, 700);
  EXPECT_FALSE(rig.launcher->sidebar()->sidebarCollapsed);
  // Command-B (Ctrl+B here) pins the choice across resizes.
  QApplication::setActiveWindow(window);
  QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(rig.launcher->sidebar()->sidebarCollapsed);
  window->resize(1300, 720);
  EXPECT_TRUE(rig.launcher->sidebar()->sidebarCollapsed);
  EXPECT_EQ(rig.launcher->sidebarView()->width(), 56);
  QCoreApplication::processEvents();
  EXPECT_TRUE(rig.launcher->historyController()->sidebarTree()->isHidden());
  QTest::mouseClick(rig.launcher->sidebar()->sidebarCollapseButton, Qt::LeftButton);
  window->resize(800, 720);
  EXPECT_FALSE(rig.launcher->sidebar()->sidebarCollapsed);
  EXPECT_EQ(rig.launcher->sidebarView()->width(), 220);
}

TEST_F(LauncherShell, SidebarWidthComesFromTheDefaultsAndTheHandleStoresItsDrag) {
  LauncherRig rig;
  rig.defaults->setValue("sidebar.width", 210.0);
  rig.launcher->applicationDidFinishLaunching();
  FlightSidebarView* sidebar = rig.launcher->sidebarView();
  EXPECT_EQ(sidebar->width(), 210);
  FlightSidebarResizeHandle* handle = rig.launcher->sidebar()->sidebarResizeHandle;
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 100));
  QTest::mouseMove(handle, QPoint(2 + 50, 100));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2 + 50, 100));
  EXPECT_EQ(rig.defaults->value("sidebar.width").toDouble(), 240);
  EXPECT_EQ(sidebar->width(), 240);
  QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(2, 100));
  EXPECT_EQ(rig.defaults->value("sidebar.width").toDouble(), 220);
  EXPECT_EQ(sidebar->width(), 220);
}

// The window's first paint comes before anything queued at launch has run: the sidebar's items, the selection
// bar beside the current one and the window buttons must already be where they stay.
TEST_F(LauncherShell, TheFirstDrawnFrameShowsTheSidebarAndWindowButtonsInPlace) {
  ReduceMotionScope moving{false};
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  const QImage first = rig.launcher->window()->grab().toImage();
  // The queued placements, and the bar's glide should it move at all.
  QTest::qWait(400);
  const QImage settled = rig.launcher->window()->grab().toImage();
  for (const QRect& part : {QRect(0, 38, 220, 10 + 4 * 34), QRect(0, 0, 84, 38)})
    EXPECT_EQ(first.copy(part), settled.copy(part)) << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
}

TEST_F(LauncherShell, IndicatorStaysOnTheCurrentItemWhenTheWindowHeightChanges) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  QCoreApplication::processEvents();
  ShellSidebar* sidebar = rig.launcher->sidebar();
  const auto indicatorCentredOn = [&](SidebarNavigationButton* item) {
    const double mid = item->mapTo(sidebar->sidebarView, QPointF(0, item->height() / 2.0)).y();
    return std::abs(sidebar->sidebarIndicator->geometry().center().y() + 0.5 - mid) <= 1 &&
           sidebar->sidebarIndicator->geometry().size() == QSize(2, 20) && sidebar->sidebarIndicator->x() == 0;
  };
  EXPECT_TRUE(indicatorCentredOn(sidebar->deviceNavigation));
  rig.launcher->openShellSettings();
  EXPECT_TRUE(indicatorCentredOn(sidebar->settingsNavigation));
  for (int height : {600, 900, 640}) {
    rig.launcher->window()->resize(1000, height);
    EXPECT_TRUE(indicatorCentredOn(sidebar->settingsNavigation)) << height;
  }
}

TEST_F(LauncherShell, RelayIndicatorShowsEachState) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  ShellTitlebar* strip = rig.launcher->titlebar();
  EXPECT_EQ(strip->relayLabel->text(), QStringLiteral("等待连接"));
  for (FlightRelayState state : {FlightRelayState::searching, FlightRelayState::connected, FlightRelayState::reconnecting,
                                 FlightRelayState::offline, FlightRelayState::idle}) {
    rig.launcher->setRelayState(state);
    EXPECT_EQ(strip->relayLabel->text(), relayPresentation(state).label);
    EXPECT_EQ(strip->relayDot->fill(), relayPresentation(state).dot);
    // The dot sits 7 points before the label, the label 14 points inside the strip's trailing edge.
    EXPECT_EQ(strip->relayLabel->geometry().right() + 1, strip->width() - 14);
    EXPECT_EQ(strip->relayDot->geometry().right() + 1, strip->relayLabel->x() - 7);
  }
}

TEST_F(LauncherShell, StatusLineShowsTheMessagesAndHandsTheChecksToTheFlightHome) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  const SettingsPageControls& page = rig.launcher->settingsControls();
  const struct {
    QString permission, action;
    bool shown;
    QString line;
  } cases[] = {
      {{}, {}, false, {}},
      {QStringLiteral("辅助功能未授权"), {}, true, QStringLiteral("辅助功能未授权")},
      {{}, QStringLiteral("已保存"), true, QStringLiteral("已保存")},
      {QStringLiteral("辅助功能未授权"), QStringLiteral("已保存"), true, QStringLiteral("辅助功能未授权 · 已保存")},
  };
  rig.launcher->openShellSettings();
  // A hidden banner takes neither room nor the 18 points of spacing after it.
  QWidget* stack = page.detailStack;
  const int withoutBanner = stack->heightForWidth(600);
  for (const auto& c : cases) {
    rig.record->statusInputs.permissionStatusMessage = c.permission;
    rig.record->statusInputs.actionStatusMessage = c.action;
    rig.launcher->renderStatusMessage();
    EXPECT_EQ(page.statusBanner->isVisible(), c.shown);
    EXPECT_EQ(page.status->isVisible(), c.shown);
    EXPECT_EQ(page.status->text(), c.line);
    EXPECT_EQ(stack->heightForWidth(600),
              withoutBanner + (c.shown ? page.statusBanner->heightForWidth(560) + 18 : 0));
  }
  rig.record->statusInputs.readiness.documentsGranted = true;
  rig.record->statusInputs.readiness.commandsCapability = true;
  rig.launcher->renderStatusMessage();
  ASSERT_FALSE(rig.record->readinessUpdates.empty());
  EXPECT_EQ(rig.record->readinessUpdates.back(), (ReadinessChecks{false, false, true, false, true}));
}

TEST_F(LauncherShell, EachNavigationShowsOnePageAndMarksOneItem) {
  LauncherRig rig;
  testing_support::launchAndWaitForFirstFrame(*rig.launcher);
  HalvixLauncher& launcher = *rig.launcher;
  ShellSidebar* sidebar = launcher.sidebar();
  const struct {
    const char* what;
    std::function<void()> act;
    const char* page;
    const char* item;
    bool historyVisible;
  } steps[] = {
      {"history item", [&] { QTest::mouseClick(sidebar->historyNavigation, Qt::LeftButton); }, "history", "会话历史", true},
      {"settings shortcut from history", [&] { QTest::keyClick(launcher.window(), Qt::Key_Comma, Qt::ControlModifier); },
       "settings", "设置", false},
      {"skills item", [&] { QTest::mouseClick(sidebar->skillNavigation, Qt::LeftButton); }, "library", "Skills", false},
      {"mcp item", [&] { QTest::mouseClick(sidebar->mcpNavigation, Qt::LeftButton); }, "library", "MCP", false},
      {"a project of the history tree", [&] { launcher.openPlans(); }, "plans", "会话历史", false},
      {"device shortcut", [&] { QTest::keyClick(launcher.window(), Qt::Key_BracketLeft, Qt::ControlModifier); }, "device",
       "这台 Mac", false},
      {"settings item", [&] { QTest::mouseClick(sidebar->settingsNavigation, Qt::LeftButton); }, "settings", "设置", false},
      {"redaction details", [&] { launcher.showToolPrivacyPage(); }, "privacy", "设置", false},
      {"device item", [&] { QTest::mouseClick(sidebar->deviceNavigation, Qt::LeftButton); }, "device", "这台 Mac", false},
  };
  QApplication::setActiveWindow(launcher.window());
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(visiblePage(launcher), QString::fromUtf8(step.page)) << step.what;
    EXPECT_EQ(currentItems(launcher), QStringList{QString::fromUtf8(step.item)}) << step.what;
    EXPECT_EQ(rig.record->historyVisible, step.historyVisible) << step.what;
    // The indicator follows the current item.
    SidebarNavigationButton* current = sidebar->currentItem();
    const double mid = current->mapTo(sidebar->sidebarView, QPointF(0, current->height() / 2.0)).y();
    EXPECT_NEAR(sidebar->sidebarIndicator->geometry().center().y() + 0.5, mid, 1) << step.what;
  }
  EXPECT_EQ(rig.record->activatedKinds, (std::vector<QString>{QStringLiteral("skill"), QStringLiteral("mcp")}));
  // History and plans loaded once each.
  EXPECT_EQ(rig.record->only({"loadSessions:reset", "loadPlans:reset"}),
            (std::vector<std::string>{"loadSessions:reset", "loadSessions:reset", "loadPlans:reset"}));
}

TEST_F(LauncherShell, LoadsAlreadyRunningAreNotStartedAgain) {
  LauncherRig rig;
  rig.record->sessionLoading = true;
  rig.record->plansLoading = true;
  rig.launcher->applicationDidFinishLaunching();
  rig.launcher->openHistory();
  rig.launcher->openPlans();
  EXPECT_TRUE(rig.record->only({"loadSessions:reset", "loadPlans:reset"}).empty());
}

TEST_F(LauncherShell, LibraryItemsDoNothingWhileASheetIsAttached) {
  LauncherRig rig;
  testing_support::launchAndWaitForFirstFrame(*rig.launcher);
  HalvixLauncher& launcher = *rig.launcher;
  auto* sheet = new QWidget;
  sheet->resize(300, 120);
  SheetHost::of(launcher.window())->beginSheet(sheet, [](int) {});
  ASSERT_TRUE(launcher.sheetAttached());
  launcher.openSkills();
  launcher.openMcp();
  EXPECT_EQ(visiblePage(launcher), QStringLiteral("device"));
  EXPECT_EQ(currentItems(launcher), QStringList{QStringLiteral("这台 Mac")});
  EXPECT_TRUE(rig.record->activatedKinds.empty());
  SheetHost::endSheet(sheet, 0);
  ASSERT_FALSE(launcher.sheetAttached());
  QTest::mouseClick(launcher.sidebar()->skillNavigation, Qt::LeftButton);
  EXPECT_EQ(visiblePage(launcher), QStringLiteral("library"));
  EXPECT_EQ(currentItems(launcher), QStringList{QStringLiteral("Skills")});
}

TEST_F(LauncherShell, SidebarAccountButtonStartsPairingOnlyWhenNotPaired) {
  const struct {
    std::optional<bool> paired;
    QString state;
    QString text;
    std::vector<std::string> calls;
  } cases[] = {
      {std::nullopt, QStringLiteral("checking"), QStringLiteral("账户状态待确认"), {"refreshPairingAccount"}},
      {false, QStringLiteral("UNPAIRED"), QStringLiteral("未登录 · 用配对码登录"),
       {"requirePairing:请使用配对码连接这台 Mac。"}},
      {true, QStringLiteral("PAIRED"), QStringLiteral("已配对"), {}},
  };
  for (const auto& c : cases) {
    LauncherRig rig;
    rig.launcher->applicationDidFinishLaunching();
    rig.record->clear();
    rig.record->pairingAccountState = c.state;
    FlightSidebarView* sidebar = rig.launcher->sidebarView();
    sidebar->paired = c.paired;
    sidebar->updateAccount();
    EXPECT_EQ(sidebar->account->label->text(), c.text);
    EXPECT_EQ(shownToolTip(sidebar->account->toolTip()), c.text);
    EXPECT_EQ(sidebar->account->borderWidth, c.paired == false ? 1 : 0);
    QTest::mouseClick(sidebar->account, Qt::LeftButton);
    EXPECT_EQ(rig.record->calls, c.calls) << c.text.toStdString();
  }
}

TEST_F(LauncherShell, TitleStripDragMovesTheWindowAndItsButtonsSitInTheStrip) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  ShellWindow* window = rig.launcher->window();
  ShellTitlebar* strip = rig.launcher->titlebar();
  EXPECT_EQ(strip->geometry(), QRect(0, 0, window->width(), 38));
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(strip->windowButtons[index]->geometry().center() + QPoint(1, 1), QPoint(20 + 20 * index, 19)) << index;
  }
  EXPECT_EQ(strip->accountButton->x(), 85);
  const QPoint before = window->pos();
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(400, 20));
  QMouseEvent move(QEvent::MouseMove, QPointF(400, 20), strip->mapToGlobal(QPointF(400, 20)) + QPointF(60, 40),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(strip, &move);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(460, 60));
  EXPECT_EQ(window->pos(), before + QPoint(60, 40));
  // The account button opens the account menu instead.
  rig.record->clear();
  QTest::mouseClick(strip->accountButton, Qt::LeftButton);
  EXPECT_EQ(rig.record->calls, std::vector<std::string>{"showPairingAccountMenu"});
  EXPECT_EQ(window->pos(), before + QPoint(60, 40));
}

// The pairing area names the account on the strip's button, shown all along or shown again with the name (after
// a sign-out): the button takes the name's width, where it kept the width of the text before and cut the name.
TEST_F(LauncherShell, TheTitleStripsAccountButtonTakesTheWidthOfTheNameItIsGiven) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  QAbstractButton* account = rig.launcher->statusViews().pairingAccountButton;
  ASSERT_NE(account, nullptr);
  const QString name = QStringLiteral("lin.wei@example.com");
  for (const bool shownBefore : {true, false}) {
    SCOPED_TRACE(shownBefore ? "shown all along" : "shown again with the name");
    account->setText(QStringLiteral("账号待确认"));
    account->setVisible(shownBefore);
    QCoreApplication::sendPostedEvents();
    account->setText(name);
    account->show();
    QCoreApplication::sendPostedEvents();
    // The button draws its text elided to its width less 4 points.
    EXPECT_GE(account->width() - 4, QFontMetrics(account->font()).horizontalAdvance(name));
  }
}

TEST_F(LauncherShell, ClosingHidesTheWindowAndReopenBringsItBack) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  ShellWindow* window = rig.launcher->window();
  QTest::mouseClick(rig.launcher->titlebar()->windowButtons[0], Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(rig.launcher->applicationShouldHandleReopen());
  EXPECT_TRUE(window->isVisible());
  window->showMinimized();
  rig.launcher->showMainWindow();
  EXPECT_FALSE(window->isMinimized());
}

TEST_F(LauncherShell, SettingsPageRowsTooltipsDefaultsAndActions) {
  LauncherRig rig;
  rig.defaults->setValue("mobileViewer.ios", false);
  testing_support::launchAndWaitForFirstFrame(*rig.launcher);
  const SettingsPageControls& page = rig.launcher->settingsControls();
  const QString systemSettings = QStringLiteral("前往 macOS 系统设置更改权限");
  const QStringList tooltips = {systemSettings, systemSettings, systemSettings, QStringLiteral("切换桌面控制能力"),
                                QStringLiteral("切换命令执行能力")};
  const QStringList keys = {"accessibility", "screenCapture", "documents", "desktop", "commands"};
  for (int index = 0; index < 5; ++index) EXPECT_EQ(page.permissionToggles.value(keys[index])->toolTip(), tooltips[index]);
  EXPECT_EQ(page.mobileToggles.value("ios")->toggle()->isOn(), false);
  EXPECT_EQ(page.mobileToggles.value("android")->toggle()->isOn(), true);
  EXPECT_FALSE(page.pairingButton->isEnabled());
  EXPECT_TRUE(page.shellSettingsScroll->isHidden());

  rig.launcher->openShellSettings();
  rig.record->clear();
  QTest::mouseClick(page.permissionToggles.value("desktop"), Qt::LeftButton);
  QTest::mouseClick(page.mobileToggles.value("android")->toggle(), Qt::LeftButton);
  QTest::mouseClick(page.restartButton, Qt::LeftButton);
  QTest::mouseClick(page.recheckPermissionsButton, Qt::LeftButton);
  QTest::mouseClick(page.quitButton, Qt::LeftButton);
  EXPECT_EQ(rig.record->calls, (std::vector<std::string>{"togglePermission:3", "toggleMobileViewer:2", "restartConnection",
                                                         "recheckPermissions", "logoutAccount"}));

  // The console link opens the account service's console page only.
  QTest::mouseClick(page.consoleLink, Qt::LeftButton);
  ASSERT_EQ(rig.opened.size(), 1u);
  EXPECT_EQ(rig.opened.front().path(), QStringLiteral("/dashboard"));
  EXPECT_EQ(rig.opened.front().scheme(), QStringLiteral("https"));
  EXPECT_FALSE(rig.launcher->openAccountPage(QUrl(QStringLiteral("https://elsewhere.example/dashboard"))));
  EXPECT_EQ(rig.opened.size(), 1u);
}

TEST_F(LauncherShell, SettingsHeaderKeepsTheAccountLinkRightAfterThePairingDetail) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  rig.launcher->openShellSettings();
  const SettingsPageControls& page = rig.launcher->settingsControls();
  const struct {
    const char* detail;
    const char* link;  // none: not paired, the link hidden
  } cases[] = {
      {"已配对 ·", "lin.wei@example.com"},
      {"已配对 ·", "一个很长的账户名称 · team-workspace-with-a-long-name@example.com"},
      {"上次账号退出尚未确认，请点击“退出本账号”核对。", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    // As the pairing flow writes the header.
    page.pairingButton->setVisible(c.link == nullptr);
    page.pairingDetail->setText(QString::fromUtf8(c.detail));
    page.pairingAccountLink->setText(c.link ? QString::fromUtf8(c.link) : QString());
    page.pairingAccountLink->setVisible(c.link != nullptr);
    QCoreApplication::processEvents();
    const QRect detail = page.pairingDetail->geometry();
    const QRect buttons = page.recheckPermissionsButton->geometry();
    EXPECT_LT(detail.right(), buttons.left()) << "the detail stays clear of the header's buttons";
    if (!c.link) continue;
    const QRect link = page.pairingAccountLink->geometry();
    EXPECT_EQ(link.left(), detail.right() + 1 + 3) << "the link follows the detail, 3 points apart";
    EXPECT_LT(link.right(), buttons.left());
    EXPECT_NEAR(link.center().y(), detail.center().y(), 2);
  }
}

TEST_F(LauncherShell, SettingsPageScrollsVerticallyOnlyInASmallWindow) {
  LauncherRig rig;
  rig.launcher->applicationDidFinishLaunching();
  rig.launcher->openShellSettings();
  rig.launcher->window()->resize(700, 560);
  QCoreApplication::processEvents();
  QScrollArea* scroll = rig.launcher->settingsControls().shellSettingsScroll;
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
  // Every view of the column is as wide as the column minus its margins.
  QWidget* stack = rig.launcher->settingsControls().detailStack;
  EXPECT_EQ(rig.launcher->settingsControls().updateStatus->width(), stack->width() - 40);
}

}  // namespace
