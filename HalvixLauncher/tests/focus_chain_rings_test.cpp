// Every focus chain the launcher shows besides its pages (those are focus_order_test's), Tabbed round with real key
// events on the real delegate (offscreen, the fake backend answering): each dialog and sheet, each file chooser, the
// update question's window, the readiness popover, the pairing card and the account chooser over it. Each is opened
// the way the launcher opens it. At every stop the ring is judged from pixels: the window grabbed with the control
// focused must show ring colours round it that the same grab with the control unfocused does not; and every control
// of the chain that takes Tab is one of its stops. A control added later that draws no ring fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

#include "FocusRingPixels.h"
#include "FocusRingTitles.h"
#include "KitTestSupport.h"
#include "home/FlightChecksPopover.h"
#include "home/FlightHomeController.h"
#include "home/FlightHomePage.h"
#include "kit/KitFileChooser.h"
#include "kit/KitFocusRing.h"
#include "kit/SheetHost.h"
#include "library/LocalHistoryController.h"
#include "library/LocalPlansController.h"
#include "library/MachineLibraryController.h"
#include "relay/PairingController.h"
#include "settings/MachineSettingsController.h"
#include "shell/HalvixLauncher.h"
#include "shell/LifecycleController.h"
#include "shell/ShellWindow.h"
#include "support/BundleLauncher.h"
#include "support/InsideBundle.h"
#include "support/TempBundle.h"

using namespace testing_support;

namespace {

const char kScratchVariable[] = "HALVIX_FOCUS_CHAIN_SCRATCH";

TempBundle& bundle() { return adoptedBundle(kScratchVariable); }

const char kPaired[] = R"({"status":"PAIRED","account":{"displayName":"Lin"}})";
// Not paired, with an earlier account to reconnect: the card waits for the user's choice.
const char kUnpaired[] = R"({"status":"UNPAIRED","canSwitchAccount":true})";

const char kInventory[] = R"({"ios":{"xcodeVersion":"Xcode 16.2","xcodeBridge":true,
    "developerDirectory":"/Applications/Xcode.app/Contents/Developer",
    "devices":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"iPhone 16 Pro","state":"Booted","version":"18.2"},
               {"id":"1E2D3C4B-0000-4000-8000-0000009A7F31","name":"iPad Air","state":"Shutdown","version":"17.5"}]},
  "android":{"adb":true,"androidCli":true,"emulator":true,"avds":["Pixel_8_API_35","Pixel_Tablet"],
    "avdVersions":{"Pixel_8_API_35":"Android 15"},"runningEmulators":[],"androidCliPath":"/opt/android/cli",
    "emulatorVersion":"Android emulator version 35.2.10.0"}})";
const char kNoDevices[] = R"({"ios":{"xcodeVersion":"Xcode 16.2","devices":[]},"android":{"avds":[]}})";

// The machine every chain starts from: both capabilities on, history, plans, a library with an MCP configuration
// of two servers, the mobile inventory and both browsers set up.
QJsonArray machine(const char* pairing, const char* inventory) {
  return {
      prefixed({"pairing-account"}, pairing),
      prefixed({"app-control", "--action", "status"}, R"({"running":true,"desktopEnabled":true,"commandsEnabled":true})"),
      prefixed({"app-history", "--action", "sessions"}, R"({"available":true,"sessions":[
        {"scope":"s1","sessionId":"one","latestAt":1773126000000,"projectPath":"/p/alpha","title":"first"}]})"),
      prefixed({"app-history", "--action", "statistics"}, R"({"available":true,"total":0,"tools":[]})"),
      prefixed({"app-history", "--action", "plans"}, R"({"available":true,"plans":[]})"),
      prefixed({"machine-library", "--action", "list"}, "{}"),
      prefixed({"machine-library", "--action", "scan"}, R"({"skills":[],"mcpServers":[]})"),
      prefixed({"machine-library", "--action", "inspect-mcp"}, R"({"servers":[
        {"name":"files","transport":"stdio","enabled":true,"supported":true},
        {"name":"search","transport":"http","enabled":true,"supported":true}]})"),
      prefixed({"mobile-status"}, inventory),
      prefixed({"browser-connection", "--action", "status"}, R"({
        "chrome":{"configured":true,"revision":"c1"},
        "edge":{"configured":true,"installed":true,"configurationAvailable":true,"mode":"existing","revision":"r1"}})"),
  };
}

struct Rig {
  HalvixLauncher& delegate;
  ShellWindow& window;

  MachineSettingsController& settings() { return static_cast<MachineSettingsController&>(delegate.machineSettings()); }
  LifecycleController& lifecycle() { return static_cast<LifecycleController&>(delegate.lifecycle()); }
  PairingController& pairing() { return static_cast<PairingController&>(delegate.pairing()); }
  MachineLibraryController& library() { return static_cast<MachineLibraryController&>(*delegate.machineLibraryController()); }
  LocalHistoryController& history() { return static_cast<LocalHistoryController&>(*delegate.historyController()); }
  LocalPlansController& plans() { return static_cast<LocalPlansController&>(*delegate.plansController()); }
  FlightHomePage& home() { return *static_cast<FlightHomeController&>(delegate.flightHomeArea()).page(); }
  QWidget* sheet() { return SheetHost::attachedSheet(&window); }

  // The settings page once the background's state, the mobile inventory and the browsers' status are in (a page
  // still reading turns its dialogs down).
  bool settingsRead() {
    delegate.openShellSettings();
    return QTest::qWaitFor(
        [&] {
          const auto& mobile = settings().mobileDevices().status();
          const auto& browsers = settings().browsers();
          return lifecycle().backgroundState == QLatin1String("running") && !lifecycle().checkingBackground &&
                 mobile.mobileStatus && !mobile.checking && browsers.browserConnectionStatus &&
                 !browsers.checkingBrowserStatus && !delegate.isOperating();
        },
        30000);
  }
  // The pairing card once the account was read as not paired.
  bool unpairedCard() {
    return QTest::qWaitFor(
        [&] { return pairing().accountState == QLatin1String("UNPAIRED") && pairing().pairingView()->isVisible(); }, 30000);
  }
  // Clicks a settings row as the pointer would.
  bool clickRow(PermissionRow* row) {
    if (!settingsRead() || !row) return false;
    row->click();
    return true;
  }
};

using Opening = std::function<bool(Rig&)>;
using RootOf = std::function<QWidget*(Rig&)>;

struct Chain {
  const char* name;
  const char* pairing = kPaired;
  const char* inventory = kInventory;
  // Opens the chain as the launcher does; a file chooser holds it in its own loop until it is answered.
  Opening open;
  // What the chain lives in once shown: the sheet unless given.
  RootOf root = {};
  // The round goes on through the window's other controls (the title strip, the sidebar).
  bool roundPassesOutside = false;
};

// Answers a blocking chooser with `path` (its own loop is not run).
std::function<std::optional<QString>(QWidget*)> answering(const char* path) {
  return [path](QWidget*) { return std::optional<QString>(QString::fromUtf8(path)); };
}

const Chain kChains[] = {
    // Machine settings: the mobile rows' dialogs, as their rows open them.
    {"IosDevices", kPaired, kInventory, [](Rig& r) { return r.clickRow(r.delegate.settingsControls().iosSimulatorButton); }},
    {"AndroidDevices", kPaired, kInventory,
     [](Rig& r) { return r.clickRow(r.delegate.settingsControls().androidSimulatorButton); }},
    {"NoDevices", kPaired, kNoDevices, [](Rig& r) { return r.clickRow(r.delegate.settingsControls().iosSimulatorButton); }},
    {"Xcode", kPaired, kInventory, [](Rig& r) { return r.clickRow(r.delegate.settingsControls().xcodePermissionButton); }},
    {"XcodeProjectChooser", kPaired, kInventory,
     [](Rig& r) { return r.settingsRead() && (r.settings().mobileDevices().requestXcodePermission(), true); }},
    // The permission and capability dialogs.
    {"ActivationHelp", kPaired, kInventory,
     [](Rig& r) { return r.settingsRead() && (r.settings().permissions().showPermissionActivationHelp(), true); }},
    {"DesktopControlOff", kPaired, kInventory,
     [](Rig& r) { return r.settingsRead() && (r.settings().permissions().disableCapability("desktop"), true); }},
    // The browser dialogs: Edge's connection mode and authorisation, Chrome's details with their own buttons.
    {"EdgeMode", kPaired, kInventory, [](Rig& r) { return r.settingsRead() && (r.settings().configureEdgeConnection(), true); }},
    {"EdgeAuthorization", kPaired, kInventory,
     [](Rig& r) { return r.settingsRead() && (r.settings().showEdgeAuthorization(), true); }},
    {"ChromeDetails", kPaired, kInventory,
     [](Rig& r) { return r.settingsRead() && (r.settings().chromeExtension().showChromeExtensionDetails(), true); }},
    // The lifecycle's questions, and the update's in a window of its own.
    {"RestartQuestion", kPaired, kInventory,
     [](Rig& r) { return r.settingsRead() && (r.lifecycle().askToInterrupt("restart", 2, 1), true); }},
    {"UninstallQuestion", kPaired, kInventory, [](Rig& r) { return r.settingsRead() && (r.lifecycle().uninstallConnection(), true); }},
    {"ConnectionCleaned", kPaired, kInventory,
     [](Rig& r) {
       return r.settingsRead() && (r.lifecycle().takeUninstallAnswer(0, QJsonObject{{"cleaned", true}}, QString()), true);
     }},
    {"UpdateQuestion", kPaired, kInventory,
     [](Rig& r) {
       return r.settingsRead() && (r.lifecycle().confirmDownloadedUpdate("/var/tmp/halvix-package", "2.0.0"), true);
     },
     [](Rig& r) { return r.lifecycle().updateAlert(); }},
    {"LogoutQuestion", kPaired, kInventory, [](Rig& r) { return r.settingsRead() && (r.pairing().logoutAccount(), true); }},
    // The library's choosers and the MCP server chooser that follows a configuration with more than one server.
    {"ScanFolderChooser", kPaired, kInventory, [](Rig& r) { return r.delegate.openSkills(), r.library().scanFolder(), true; }},
    {"SkillFolderChooser", kPaired, kInventory, [](Rig& r) { return r.delegate.openSkills(), r.library().addSkill(), true; }},
    {"McpFileChooser", kPaired, kInventory, [](Rig& r) { return r.delegate.openMcp(), r.library().addMcp(), true; }},
    {"McpServerChooser", kPaired, kInventory,
     [](Rig& r) {
       r.delegate.openMcp();
       r.library().chooseMcpFile = answering("/cfg/servers.json");
       r.library().addMcp();
       return true;
     }},
    // History and plans: the backup choosers, and the refusal of a file that is no record store.
    {"HistoryBackupChooser", kPaired, kInventory,
     [](Rig& r) { return r.delegate.openHistory(), r.history().chooseHistoryBackup(), true; }},
    {"BackupRefused", kPaired, kInventory,
     [](Rig& r) {
       r.delegate.openHistory();
       r.history().chooseBackupFile = answering("/tmp/notes.txt");
       r.history().chooseHistoryBackup();
       return true;
     }},
    {"PlansBackupChooser", kPaired, kInventory, [](Rig& r) { return r.delegate.openPlans(), r.plans().chooseBackup(), true; }},
    {"PlansProjectChooser", kPaired, kInventory, [](Rig& r) { return r.delegate.openPlans(), r.plans().chooseProject(), true; }},
    // The device page's readiness popover, from its check button.
    {"ReadinessPopover", kPaired, kInventory,
     [](Rig& r) {
       r.delegate.openDevice();
       r.home().checkButton->click();
       return true;
     },
     [](Rig& r) -> QWidget* { return r.home().checkPopover->isVisible() ? r.home().checkPopover : nullptr; }},
    // Not paired: the card over the pages, and the account chooser its button opens.
    {"PairingCard", kUnpaired, kInventory, [](Rig& r) { return r.unpairedCard(); },
     [](Rig& r) -> QWidget* { return r.pairing().accountState == QLatin1String("UNPAIRED") ? r.pairing().pairingView() : nullptr; },
     true},
    {"AccountChooser", kUnpaired, kInventory, [](Rig& r) { return r.unpairedCard() && (r.pairing().createPairingCode(), true); }},
};

void PrintTo(const Chain& chain, std::ostream* out) { *out << chain.name; }

// One stop of a round: the control with the keyboard and the ring that appeared round it.
struct Stop {
  QWidget* control;
  NewRing ring;
  // Whether the ring left the control's title clear, in both looks and at scales 1 and 2.
  ::testing::AssertionResult titleClear = ::testing::AssertionSuccess();
};

class FocusChainRings : public ::testing::TestWithParam<Chain> {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    KitFocusRing::install();
  }

  void SetUp() override {
    const Chain& chain = GetParam();
    delegate = launchInActiveWindow(bundleLauncherEnvironment(bundle(), machine(chain.pairing, chain.inventory)));
    window = delegate->window();
    if (chain.pairing == kPaired) {
      ASSERT_TRUE(pairingCardGone(*delegate));
    }
  }

  // The ring `control` shows: the window it lies in grabbed with it focused, against the same grab with the
  // keyboard taken off it (and given back).
  static NewRing ringOf(QWidget* control) {
    QWidget* shown = control->window();
    const QImage focused = shown->grab().toImage();
    control->clearFocus();
    const QImage unfocused = shown->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    const QRect around = QRect(control->mapTo(shown, QPoint(0, 0)), control->size()).adjusted(-6, -6, 6, 6);
    return newRingIn(unfocused, focused, around);
  }

  // Tab until the first stop comes back, each key given to the window as the window system gives it (to the
  // focused control, or to a pop-up that is open).
  static std::vector<Stop> tabRound(QWidget* shown) {
    std::vector<Stop> stops;
    for (int press = 0; press < 60; ++press) {
      QTest::keyClick(shown->window()->windowHandle(), Qt::Key_Tab);
      QWidget* control = QApplication::focusWidget();
      if (!control || (!stops.empty() && control == stops.front().control)) break;
      stops.push_back({control, ringOf(control), ringClearOfTitle(control)});
    }
    return stops;
  }

  // The controls of the chain that take Tab.
  static std::set<QWidget*> tabTakers(QWidget* root) {
    std::set<QWidget*> takers;
    for (QWidget* view : root->findChildren<QWidget*>()) {
      if (view->isVisible() && view->isEnabled() && (view->focusPolicy() & Qt::TabFocus)) takers.insert(view);
    }
    return takers;
  }

  // Tabs round the chain shown in `shown` and judges every stop; a chooser is then cancelled so that the loop it
  // holds returns.
  void tour(Rig& rig, QWidget* shown) {
    const Chain& chain = GetParam();
    QApplication::setActiveWindow(shown->window());
    const std::vector<Stop> stops = tabRound(shown);
    EXPECT_FALSE(stops.empty()) << "Tab found no control";
    std::set<QWidget*> visited;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const Stop& stop = stops[i];
      visited.insert(stop.control);
      if (!chain.roundPassesOutside) {
        EXPECT_TRUE(shown->isAncestorOf(stop.control)) << describe(stop.control) << " is outside";
      }
      EXPECT_GE(stop.ring.pixels, 8) << describe(stop.control) << " draws no ring (stop " << i + 1 << " of " << stops.size()
                                     << ")";
      EXPECT_GT(stop.ring.box.width(), stop.control->width() / 2)
          << describe(stop.control) << ": the ring does not go round it (stop " << i + 1 << ")";
      EXPECT_TRUE(stop.titleClear) << describe(stop.control) << " (stop " << i + 1 << ")";
    }
    for (QWidget* taker : tabTakers(shown)) EXPECT_TRUE(visited.count(taker)) << describe(taker) << " is never reached by Tab";
    if (auto* chooser = qobject_cast<KitFileChooser*>(rig.sheet())) SheetHost::endSheet(chooser, KitFileChooser::cancelledResponse);
  }

  std::unique_ptr<HalvixLauncher> delegate;
  ShellWindow* window = nullptr;
};

TEST_P(FocusChainRings, EveryStopDrawsTheRing) {
  const Chain& chain = GetParam();
  Rig rig{*delegate, *window};
  const auto shownRoot = [&]() -> QWidget* {
    QWidget* root = chain.root ? chain.root(rig) : rig.sheet();
    return root && root->isVisible() ? root : nullptr;
  };
  // The round begins once the chain shows, in whichever loop runs then: a chooser's own, or the wait below.
  bool toured = false;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* root = shownRoot()) {
      watch.stop();
      tour(rig, root);
      toured = true;
    }
  });
  watch.start();
  ASSERT_TRUE(chain.open(rig)) << "the chain could not be opened";
  ASSERT_TRUE(QTest::qWaitFor([&] { return toured; }, 60000)) << "the chain never showed";
}

INSTANTIATE_TEST_SUITE_P(Launcher, FocusChainRings, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = rerunInsideBundle(argc, argv, kScratchVariable, "focus_chain_rings_test")) return *status;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
