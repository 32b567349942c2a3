#pragma once
// The launcher's application delegate: the one long-lived object of the desktop application. A thin facade:
// it builds the window shell (title strip, sidebar, page host, settings page) at launch, owns one controller
// per area and gives them what they share through LauncherHost.
#include "shell/LauncherAreas.h"
#include "shell/LauncherHost.h"
#include "shell/SettingsPage.h"
#include "shell/ShellSidebar.h"
#include "shell/ShellStatusViews.h"
#include "shell/ShellViews.h"
#include "shell/ShellWindow.h"
#include "shell/core/CommandRunner.h"
#include "shell/core/LaunchFlavour.h"
#include "shell/core/ShellTexts.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

class InstanceChannel;
class MainMenu;
class QMenu;
class WorkspaceObservers;
class LauncherActivation;
class KitLabel;

class SidebarNavigationButton;
class WrappingLabel;

// What the delegate takes from its surroundings; the running launcher uses the real ones, tests their own.
struct LauncherEnvironment {
  LaunchFlavour flavour;
  // Every area's maker. None by default: the launcher's composition (standardLauncherAreas in
  // LauncherComposition.h) gives the real ones, tests and shots their own.
  LauncherAreaFactory areas;
  // The visible frame of the main screen (else the first screen); none when there is no screen.
  std::function<std::optional<QRectF>()> visibleScreenFrame;
  // The launcher's user defaults; none: the application's standard settings.
  std::shared_ptr<QSettings> defaults;
  // Opens a web address in the user's browser.
  std::function<bool(const QUrl&)> openUrl;

  // The running launcher's flavour, screen, defaults and browser; the areas stay none.
  static LauncherEnvironment current(const QStringList& arguments);
};

class HalvixLauncher : public QObject, public LauncherHost {
  Q_OBJECT

 public:
  explicit HalvixLauncher(LauncherEnvironment environment);
  ~HalvixLauncher() override;

  // The development sandbox client: backend commands go to the local development server.
  static bool isSandboxClient();
  // The topology preview build: one window with the flight home on simulated data.
  static bool isTopologyPreview();
  // The bundle's short version string, or an em dash.
  static QString installedVersion();

  // Builds the user interface and shows the main window; the checks and the history's first page follow its first
  // frame.
  void applicationDidFinishLaunching();
  // Whether those last steps of the launch have run.
  bool launchFinished() const { return lateLaunchStepsRun; }
  // Runs the checks again whenever the application becomes active.
  void applicationDidBecomeActive();
  // A second start of the launcher (the platform's reopen): shows the main window.
  bool applicationShouldHandleReopen();
  // Resizing the main window.
  void windowDidResize();

  // The backend entry handed to the history, plans and library controllers. It holds the delegate weakly.
  RunClosure makeRunClosure();

  // The quit menu item's action.
  void requestTermination();
  // Opens the main menu below the title strip's title.
  QMenu* openMainMenu();
  MainMenu& applicationMenu() { return *mainMenu; }

  // LauncherHost.
  void runCLI(const QStringList& arguments, CliCompletion completion) override;
  bool isOperating() const override { return updating; }
  void setOperating(bool operating) override;
  BackendProcessPtr runningOperationProcess() const override {
    return operatingProcess && operatingProcess->isRunning() ? operatingProcess : nullptr;
  }
  void renderStatusMessage() override;
  void setRelayState(FlightRelayState state) override;
  QWidget* mainWindow() const override;
  bool sheetAttached() const override;
  void showMainWindow() override;
  PageHost* pageHost() const override { return pageHostView; }
  FlightSidebarView* sidebarView() const override;
  const SettingsPageControls* settingsPage() const override;
  void openDevice() override;
  void openShellSettings() override;
  void showToolPrivacyPage() override;
  void openConsole() override;
  bool openAccountPage(const QUrl& url) override;
  bool openBrowser(const QUrl& url) override { return environment.openUrl(url); }
  const LaunchFlavour& flavour() const override { return environment.flavour; }
  QSettings& defaults() override { return *settings; }
  PairingArea& pairing() override { return *pairingArea; }
  FlightHomeArea& flightHomeArea() override { return *flightHome; }
  MachineSettingsArea& machineSettings() override { return *machineSettingsArea; }
  LifecycleArea& lifecycle() override { return *lifecycleArea; }
  LocalHistoryArea* historyController() override { return history.get(); }
  LocalPlansArea* plansController() override { return plans.get(); }
  MachineLibraryArea* machineLibraryController() override { return machineLibrary.get(); }

  // Navigation.
  void openHistory();
  void openPlans();
  void openSkills();
  void openMcp();
  void toggleSidebar();

  // The window buttons inside the title strip.
  void positionShellWindowButtons();
  // Listens for later starts of the launcher (the reopen path) on this socket.
  bool listenForReopen(const QString& socketPath);
  // Answers later starts on a channel the start already set up (InstanceChannel::askOrListen); says so on
  // standard error when it does not listen.
  bool answerLaterStarts(std::unique_ptr<InstanceChannel> channel);
  void setReopenListening(bool listening) override;

  // The app-wide operation flag.
  bool updating = false;
  // The backend process of the running app-wide operation, if any.
  BackendProcessPtr operatingProcess;

  // The shell's views (none until the launch builds them; most stay none in the topology preview).
  ShellWindow* window() const { return mainShellWindow; }
  ShellTitlebar* titlebar() const { return titleStrip; }
  ShellSidebar* sidebar() const { return shellSidebar; }
  QWidget* devicePage() const { return devicePageView; }
  QWidget* privacyPage() const { return privacyPageView; }
  QWidget* flightHomeView() const { return flightHomePage; }
  QWidget* pairingView() const { return pairingCard; }
  QSystemTrayIcon* statusItem() const { return trayItem; }
  const SettingsPageControls& settingsControls() const { return controls; }
  const ShellStatusViews& statusViews() const override { return detachedStatus; }

 private:
  enum class ShownPage { device, settings, privacy, library, plans, history };
  void launchTopologyPreview();
  void runLaunchChecks();
  // The launch's last steps, once the main window's first frame is out: the device page (when the pairing card
  // covered it), the checks, the wait for the browser extension, the history's first page.
  void finishLaunching();
  static constexpr int kFirstFrameWaitMs = 1000;
  bool lateLaunchStepsRun = false;
  // The device page's settings and flight home, made once (at once when nothing covers them, else after the
  // first frame or when the page is opened).
  void buildDevicePage();
  void refreshAccountAndMachineStates();
  void buildStatusViews();
  void buildWindow();
  // Makes the pages that wait for their first use (kit/DeferredPage), once the window is up.
  void makeDeferredPages();
  void noteShellStatusViews();
  void installStatusItem();
  // Shows one page, hides the others and marks one sidebar item current.
  void showPage(ShownPage page, SidebarNavigationButton* current);
  void openMachineLibrary(const QString& kind);
  // Where a page change leaves the keyboard: with the page now in sight, unless a sidebar control has it.
  void focusShownPage();
  void runSandboxCommand(const QStringList& arguments, const CliCompletion& completion);

  LauncherEnvironment environment;
  std::shared_ptr<QSettings> settings;
  std::unique_ptr<PairingArea> pairingArea;
  std::unique_ptr<FlightHomeArea> flightHome;
  std::unique_ptr<MachineSettingsArea> machineSettingsArea;
  std::unique_ptr<LifecycleArea> lifecycleArea;
  std::unique_ptr<LocalHistoryArea> history;
  std::unique_ptr<LocalPlansArea> plans;
  std::unique_ptr<MachineLibraryArea> machineLibrary;
  std::unique_ptr<MainMenu> mainMenu;

  QPointer<ShellWindow> mainShellWindow;
  QPointer<QWidget> previewWindow;
  QPointer<ShellTitlebar> titleStrip;
  QPointer<ShellSidebar> shellSidebar;
  QPointer<PageHost> pageHostView;
  QPointer<PageHost> devicePageView;
  QPointer<QWidget> privacyPageView;
  QPointer<QWidget> flightHomePage;
  QPointer<QWidget> pairingCard;
  QPointer<QSystemTrayIcon> trayItem;
  QPointer<QWidget> statusHolder;
  SettingsPageControls controls;
  ShellStatusViews detachedStatus;
  std::unique_ptr<InstanceChannel> reopenChannel;
  std::unique_ptr<LauncherActivation> activation;
  std::unique_ptr<WorkspaceObservers> workspaceObservers;
  QString reopenSocketPath;
  bool launched = false;
};
