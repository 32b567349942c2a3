#include "shell/HalvixLauncher.h"

#include "kit/Badge.h"
#include "kit/DeferredPage.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/SheetHost.h"
#include "kit/SidebarNavigationButton.h"
#include "kit/ViewSight.h"
#include "kit/StatusItem.h"
#include "kit/WarningBanner.h"
#include "kit/WindowKeyboard.h"
#include "kit/WrappingLabel.h"
#include "kit/core/DrawingAppearance.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/SystemColors.h"
#include "shell/LauncherActivation.h"
#include "shell/MainMenu.h"
#include "shell/ShellSidebar.h"
#include "shell/ShellViews.h"
#include "shell/ShellWindow.h"
#include "shell/TopologyPreviewWindow.h"
#include "shell/core/AccountService.h"
#include "shell/core/AppBundle.h"
#include "shell/core/InstanceChannel.h"
#include "shell/core/LauncherBuild.h"
#include "shell/core/SandboxCommand.h"
#include "shell/core/WorkspaceObservers.h"

#include "platform/workspace_notices.hpp"
#include "shell/core/ShellGeometry.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QDesktopServices>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

LauncherEnvironment LauncherEnvironment::current(const QStringList& arguments) {
  LauncherEnvironment environment;
  environment.flavour = LaunchFlavour::current(arguments);
  environment.visibleScreenFrame = []() -> std::optional<QRectF> {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    if (!screen) return std::nullopt;
    return QRectF(screen->availableGeometry());
  };
  const QString identifier =
      environment.flavour.bundleIdentifier.isEmpty() ? QStringLiteral("HalvixLauncher") : environment.flavour.bundleIdentifier;
  environment.defaults = std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                     QStringLiteral("Halvix"), identifier);
  environment.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return environment;
}

HalvixLauncher::HalvixLauncher(LauncherEnvironment env) : environment(std::move(env)) {
  settings = environment.defaults ? environment.defaults : LauncherEnvironment::current({}).defaults;
  if (!environment.visibleScreenFrame) environment.visibleScreenFrame = [] { return std::optional<QRectF>(); };
  if (!environment.openUrl) environment.openUrl = [](const QUrl&) { return false; };
  const LauncherAreaFactory& areas = environment.areas;
  pairingArea = areas.pairing(*this);
  flightHome = areas.flightHome(*this);
  machineSettingsArea = areas.machineSettings(*this);
  lifecycleArea = areas.lifecycle(*this);
  const QPointer<HalvixLauncher> self(this);
  MainMenuActions menuActions{[self] { if (self) self->requestTermination(); }, {}};
  // The sandbox client has no status item and with it no uninstall.
  if (!environment.flavour.sandboxClient) {
    menuActions.uninstallConnection = [self] {
      if (self) self->lifecycleArea->uninstallConnection();
    };
  }
  mainMenu = std::make_unique<MainMenu>(std::move(menuActions));
}

HalvixLauncher::~HalvixLauncher() {
  delete mainShellWindow;
  delete previewWindow;
  delete statusHolder;
}

bool HalvixLauncher::isSandboxClient() { return LauncherBuild::isSandboxClient(AppBundle::main()); }

bool HalvixLauncher::isTopologyPreview() { return LauncherBuild::isTopologyPreview(AppBundle::main()); }

QString HalvixLauncher::installedVersion() { return LauncherBuild::installedVersion(AppBundle::main()); }

// ---- Launch -------------------------------------------------------------------------------------------------

void HalvixLauncher::applicationDidFinishLaunching() {
  if (launched) return;
  launched = true;
  const LaunchFlavour& flavour = environment.flavour;
  if (flavour.topologyPreview) {
    launchTopologyPreview();
    return;
  }
  if (flavour.forcesLightAppearance()) setDrawingAppearance(Appearance::aqua);

  const QPointer<HalvixLauncher> self(this);
  activation = std::make_unique<LauncherActivation>(flavour.bundleIdentifier, [self] {
    if (self) self->applicationDidBecomeActive();
  });
  workspaceObservers = std::make_unique<WorkspaceObservers>(
      plat::workspace_notices(),
      WorkspaceObservers::Handlers{
          [self](const QString& identifier) {
            if (!self) return;
            self->activation->applicationCameToFront(identifier);
            self->machineSettingsArea->workspaceAppActivated(identifier);
          },
          [self](const QString& identifier) { if (self) self->machineSettingsArea->workspaceAppTerminated(identifier); }});
  history = environment.areas.history(
      makeRunClosure(), [self] { if (self) self->openHistory(); }, [self] { if (self) self->openPlans(); });
  plans = environment.areas.plans(makeRunClosure(), false);
  machineLibrary = environment.areas.machineLibrary(makeRunClosure());

  // Canvas and sidebar.
  mainShellWindow = new ShellWindow;
  buildStatusViews();
  shellSidebar = new ShellSidebar(*settings,
                                  QStringLiteral("v") + flavour.installedVersion +
                                      (flavour.sandboxClient ? QStringLiteral(" · sandbox") : QString()),
                                  {[self] { if (self) self->openDevice(); }, [self] { if (self) self->openSkills(); },
                                   [self] { if (self) self->openMcp(); }, [self] { if (self) self->openHistory(); },
                                   [self] { if (self) self->openShellSettings(); },
                                   [self] { if (self) self->toggleSidebar(); }},
                                  this);
  FlightSidebarView* sidebarColumn = shellSidebar->makeSidebar(history->sidebarTree());

  // Pages: the device page (settings scroll view below the flight home), the privacy page and the three
  // controllers' views, each filling the page host.
  pageHostView = new PageHost;
  devicePageView = new PageHost;
  privacyPageView = machineSettingsArea->makeToolPrivacyPage(pageHostView);
  privacyPageView->hide();
  pageHostView->addPage(devicePageView);
  pageHostView->addPage(privacyPageView);
  for (QWidget* view : {machineLibrary->view(), plans->view(), history->view()}) {
    view->hide();
    pageHostView->addPage(view);
  }

  // The pairing card, above every page.
  const bool pairingPreview = flavour.pairingPreview();
  if (!flavour.sandboxClient || pairingPreview) {
    pairingCard = pairingArea->makePairingView(pageHostView);
    pageHostView->addPage(pairingCard);
    // The card hides the pages wholly: what moves there (the flight home's diagram, spinners) rests under it.
    ViewSight::addCover(pairingCard, pageHostView);
    if (pairingPreview) {
      pairingArea->showPairingPreview(QString::fromUtf8(ShellText::previewCode), QString::fromUtf8(ShellText::previewCountdown),
                                      QString::fromUtf8(ShellText::previewStatus));
    } else {
      pairingArea->adoptCoordinator();
    }
  }

  // Covered by the card until the first pairing answer, the device page's views are made once the window's first
  // frame is out; with no card over them they are seen at once.
  if (!pairingCard || pairingCard->isHidden()) buildDevicePage();

  // Title strip and window.
  buildWindow();
  noteShellStatusViews();
  sidebarColumn->onRequestPairing = [self] {
    if (!self) return;
    if (self->pairingArea->pairingAccountState() == QLatin1String(ShellText::unpaired)) {
      self->pairingArea->requirePairing(QString::fromUtf8(ShellText::requestPairingReason));
    } else {
      self->pairingArea->refreshPairingAccount();
    }
  };
  const QSizeF contentSize = ShellGeometry::initialContentSize(environment.visibleScreenFrame());
  mainShellWindow->resize(contentSize.toSize());
  if (const auto width = flavour.shellWidth()) mainShellWindow->resize(int(*width), int(contentSize.height()));

  // Centre, show and lay out at once.
  if (const auto frame = environment.visibleScreenFrame()) {
    mainShellWindow->move((frame->center() - QPointF(mainShellWindow->width(), mainShellWindow->height()) / 2).toPoint());
  }
  showMainWindow();
  mainShellWindow->layOutCanvas();
  positionShellWindowButtons();
  QTimer::singleShot(0, this, [this] { positionShellWindowButtons(); });
  shellSidebar->applySidebarCollapsed(mainShellWindow->width() < ShellGeometry::kCollapseBelowWidth);
  QTimer::singleShot(0, this, [this] {
    if (shellSidebar) shellSidebar->moveSidebarIndicator(shellSidebar->deviceNavigation);
  });
  focusShownPage();
  if (!flavour.sandboxClient) installStatusItem();
  mainShellWindow->activateWindow();

  // The checks and the history's first page start backend processes, each holding this thread until its program
  // runs: they follow the window's first frame, or a moment later at most when no frame comes.
  QTimer::singleShot(kFirstFrameWaitMs, this, &HalvixLauncher::finishLaunching);
}

void HalvixLauncher::finishLaunching() {
  if (std::exchange(lateLaunchStepsRun, true)) return;
  buildDevicePage();
  runLaunchChecks();
  if (environment.flavour.chromeExtensionReconnect()) machineSettingsArea->waitForChromeExtensionConnection();
  if (history && !history->sessionLoading() && !history->sessionsLoaded()) history->loadSessions(true);
}

void HalvixLauncher::buildDevicePage() {
  if (!devicePageView || flightHomePage) return;
  devicePageView->addPage(makeSettingsPage(*this, controls, detachedStatus.status));
  flightHomePage = flightHome->makeFlightHome(devicePageView);
  devicePageView->addPage(flightHomePage);
  machineSettingsArea->showPermissions(std::nullopt, true);
}

void HalvixLauncher::runLaunchChecks() {
  refreshAccountAndMachineStates();
  machineSettingsArea->prepareChromeExtensionHost();
  machineSettingsArea->startChromeExtensionStatusMonitoring();
}

void HalvixLauncher::launchTopologyPreview() {
  setDrawingAppearance(Appearance::darkAqua);
  auto* window = new TopologyPreviewWindow;
  // Closing the preview ends it.
  window->shouldClose = [self = QPointer<HalvixLauncher>(this)] {
    return !self || self->lifecycleArea->windowShouldClose();
  };
  window->setWindowTitle(QString::fromUtf8(ShellText::previewTitle));
  window->resize(ShellGeometry::kTopologyPreviewSize.toSize());
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  flightHomePage = flightHome->makeFlightHome(window);
  layout->addWidget(flightHomePage);
  previewWindow = window;
  if (const auto frame = environment.visibleScreenFrame())
    window->move((frame->center() - QPointF(window->width(), window->height()) / 2).toPoint());
  window->show();
  window->raise();
  window->activateWindow();
}

void HalvixLauncher::buildStatusViews() {
  // Parented to a hidden holder: only the status label is placed (in the settings page's banner).
  statusHolder = new QWidget;
  auto* badge = new Badge(statusHolder);
  badge->setText(QStringLiteral("正在核对后台…"));
  badge->setDot(SystemColors::tertiaryLabel);
  detachedStatus.backgroundBadge = badge;
  auto* count = new KitLabel(QStringLiteral("0/5"), statusHolder);
  count->setFont(FlightTheme::mono(12, KitWeight::regular));
  count->setTextColor(FlightTheme::text2);
  detachedStatus.readinessCount = count;
  auto* readinessTitle = new KitLabel(QStringLiteral("当前检查通过"), statusHolder);
  readinessTitle->setFont(kitFont(12, KitWeight::regular));
  readinessTitle->setTextColor(FlightTheme::text2);
  detachedStatus.readinessTitle = readinessTitle;
  detachedStatus.readinessMeter = new ReadinessMeter(statusHolder);
  auto* status = new WrappingLabel(QString());
  status->setFont(kitFont(12, KitWeight::regular));
  status->setTextColor(FlightTheme::text2);
  status->hide();
  detachedStatus.status = status;
  auto* background = new KitLabel(QStringLiteral("后台服务 · 待确认"), statusHolder);
  background->setFont(kitFont(12, KitWeight::regular));
  background->setTextColor(FlightTheme::text3);
  detachedStatus.flightBackgroundStatus = background;
}

void HalvixLauncher::noteShellStatusViews() {
  detachedStatus.sidebarStatusDot = shellSidebar->sidebarStatusDot;
  detachedStatus.sidebarBottomArea = shellSidebar->sidebarStatusDot->parentWidget();
  detachedStatus.pairingAccountButton = titleStrip->accountButton;
}

void HalvixLauncher::buildWindow() {
  const LaunchFlavour& flavour = environment.flavour;
  auto* separator = new ShellBox(FlightTheme::border);
  titleStrip = new ShellTitlebar(QString::fromUtf8(flavour.sandboxClient ? ShellText::sandboxTitle : ShellText::title),
                                 !flavour.sandboxClient);
  setRelayState(FlightRelayState::idle);
  if (titleStrip->accountButton) {
    connect(titleStrip->accountButton, &QAbstractButton::clicked, this, [this] { pairingArea->showPairingAccountMenu(); });
  }
  connect(titleStrip->titleButton, &QAbstractButton::clicked, this, &HalvixLauncher::openMainMenu);
  ShellWindow* window = mainShellWindow;
  connect(titleStrip->windowButtons[0], &QAbstractButton::clicked, window, &QWidget::close);
  connect(titleStrip->windowButtons[1], &QAbstractButton::clicked, window, &ShellWindow::miniaturize);
  connect(titleStrip->windowButtons[2], &QAbstractButton::clicked, window, &ShellWindow::zoom);
  window->setParts(titleStrip, shellSidebar->sidebarView, separator, pageHostView);
  window->resized = [self = QPointer<HalvixLauncher>(this)] {
    if (self) self->windowDidResize();
  };
  window->shouldClose = [self = QPointer<HalvixLauncher>(this)] {
    return !self || self->lifecycleArea->windowShouldClose();
  };
  SheetHost::of(window)->setSheetTop(int(ShellGeometry::kTitleStripHeight));
  const bool diagnostics = flavour.shellDiagnostics();
  window->canvas()->firstPainted = [this, diagnostics] {
    // Lets a caller time the start-up up to the first drawn window.
    if (diagnostics) {
      std::puts("SHELL_FIRST_PAINT");
      std::fflush(stdout);
    }
    // What the launch left for later runs once this frame is out; then the pages made on first use are made,
    // so that opening them later stays quick.
    QTimer::singleShot(0, this, &HalvixLauncher::finishLaunching);
    QTimer::singleShot(0, this, &HalvixLauncher::makeDeferredPages);
  };
}

void HalvixLauncher::makeDeferredPages() {
  if (!pageHostView) return;
  // One page a turn of the event loop, so input between them is not held up.
  for (DeferredPage* page : pageHostView->findChildren<DeferredPage*>()) {
    if (page->built()) continue;
    page->ensureBuilt();
    QTimer::singleShot(0, this, &HalvixLauncher::makeDeferredPages);
    return;
  }
}

void HalvixLauncher::installStatusItem() {
  const QPointer<HalvixLauncher> self(this);
  delete trayItem;
  trayItem = makeStatusItem(this, {[self] { if (self) self->showMainWindow(); },
                                   [self] { if (self) self->lifecycleArea->uninstallConnection(); },
                                   [self] { if (self) self->requestTermination(); }});
  connect(trayItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) showMainWindow();
  });
  if (QSystemTrayIcon::isSystemTrayAvailable()) trayItem->show();
}

// Both the launch and every return to the application read the account and the machine's states afresh.
void HalvixLauncher::refreshAccountAndMachineStates() {
  pairingArea->refreshPairingAccount();
  machineSettingsArea->refreshMobileStatus(false);
  machineSettingsArea->refreshBrowserStatus();
  lifecycleArea->refreshBackgroundState();
  machineSettingsArea->refreshToolPrivacy();
  machineSettingsArea->refreshDocuments(false);
  machineSettingsArea->refreshDesktopPermissions();
}

// ---- Activation, reopen, window ------------------------------------------------------------------------------

void HalvixLauncher::applicationDidBecomeActive() {
  if (environment.flavour.topologyPreview) return;
  if (activation) activation->activatedByWindowSystem();
  if (environment.flavour.sandboxClient && !flightHomePage) return;
  machineSettingsArea->stopPermissionMonitor();
  refreshAccountAndMachineStates();
  if (machineSettingsArea->chromeExtensionPrepared() == true) machineSettingsArea->refreshChromeExtensionStatus();
}

bool HalvixLauncher::applicationShouldHandleReopen() {
  showMainWindow();
  return true;
}

void HalvixLauncher::showMainWindow() {
  QWidget* window = mainWindow();
  if (!window) return;
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
  // Qt's own request for the keyboard can be refused on a bare X server, for a window shown again as much as for
  // one mapped anew (a window manager that ended gave its iconified windows back mapped).
  takeKeyboardWhenShown(window);
}

void HalvixLauncher::setReopenListening(bool listening) {
  if (!listening) {
    reopenChannel.reset();
  } else if (!reopenChannel && !reopenSocketPath.isEmpty()) {
    listenForReopen(reopenSocketPath);
  }
}

bool HalvixLauncher::listenForReopen(const QString& socketPath) {
  auto channel = std::make_unique<InstanceChannel>();
  channel->listen(socketPath);
  return answerLaterStarts(std::move(channel));
}

bool HalvixLauncher::answerLaterStarts(std::unique_ptr<InstanceChannel> channel) {
  reopenSocketPath = channel->socketPathTried();
  // Without the channel a later start opens a second launcher and a hidden window cannot come back: say so.
  if (!channel->isListening()) {
    std::fprintf(stderr, "Halvix cannot answer later starts on %s: %s\n", QFile::encodeName(reopenSocketPath).constData(),
                 qPrintable(channel->failure()));
    std::fflush(stderr);
    reopenChannel.reset();
    return false;
  }
  const QPointer<HalvixLauncher> self(this);
  channel->setShowHandler([self] {
    if (self) self->applicationShouldHandleReopen();
  });
  reopenChannel = std::move(channel);
  return true;
}

QWidget* HalvixLauncher::mainWindow() const {
  return mainShellWindow ? static_cast<QWidget*>(mainShellWindow) : previewWindow.data();
}

bool HalvixLauncher::sheetAttached() const {
  return mainShellWindow && SheetHost::attachedSheet(mainShellWindow) != nullptr;
}

FlightSidebarView* HalvixLauncher::sidebarView() const {
  return shellSidebar ? shellSidebar->sidebarView.data() : nullptr;
}

const SettingsPageControls* HalvixLauncher::settingsPage() const {
  // The rows exist from early in makeDetail(), so its first render can reach them.
  return controls.accessibilityButton ? &controls : nullptr;
}

void HalvixLauncher::windowDidResize() {
  if (!mainShellWindow || environment.flavour.topologyPreview) return;
  positionShellWindowButtons();
  if (shellSidebar) {
    shellSidebar->applySidebarCollapsed(
        ShellGeometry::sidebarCollapsedFor(mainShellWindow->width(), shellSidebar->sidebarManualCollapsed));
  }
}

void HalvixLauncher::toggleSidebar() {
  if (!shellSidebar) return;
  shellSidebar->sidebarManualCollapsed = !shellSidebar->sidebarCollapsed;
  shellSidebar->applySidebarCollapsed(*shellSidebar->sidebarManualCollapsed);
}

namespace {

QString rectText(const QRect& rect) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool hiddenOrInHiddenAncestor(const QWidget* view) {
  for (const QWidget* at = view; at; at = at->parentWidget()) {
    if (at->isHidden()) return true;
  }
  return false;
}

}  // namespace

void HalvixLauncher::positionShellWindowButtons() {
  if (!mainShellWindow || !titleStrip) return;
  const bool diagnostics = environment.flavour.shellDiagnostics();
  for (int index = 0; index < 3; ++index) {
    WindowButton* button = titleStrip->windowButtons[index];
    if (!button || !button->parentWidget()) continue;
    const QPointF centre = ShellGeometry::windowButtonCentre(index, button->width());
    const QPoint inParent = button->parentWidget()->mapFrom(mainShellWindow->canvas(), centre.toPoint());
    button->move(inParent - QPoint(button->width() / 2, button->height() / 2));
    if (!diagnostics) continue;
    const QRect contentFrame(button->mapTo(mainShellWindow->canvas(), QPoint(0, 0)), button->size());
    std::printf("SHELL_BUTTON %d hidden=%s ancestorHidden=%s frame=%s contentFrame=%s superview=%s parentFrame=%s\n", index,
                button->isHidden() ? "true" : "false", hiddenOrInHiddenAncestor(button) ? "true" : "false",
                qPrintable(rectText(button->geometry())), qPrintable(rectText(contentFrame)),
                button->parentWidget()->metaObject()->className(), qPrintable(rectText(button->parentWidget()->geometry())));
    std::fflush(stdout);
  }
}

// ---- Title strip and status line -----------------------------------------------------------------------------

void HalvixLauncher::setRelayState(FlightRelayState state) {
  if (!titleStrip) return;
  const RelayPresentation look = relayPresentation(state);
  titleStrip->relayLabel->setText(look.label);
  titleStrip->relayDot->setFill(look.dot);
  titleStrip->layOutLabels();
}

void HalvixLauncher::renderStatusMessage() {
  const StatusLineInputs inputs = machineSettingsArea->statusLineInputs();
  const QString line = composeStatusLine(inputs.permissionStatusMessage, inputs.actionStatusMessage);
  setSettingsWarning(&controls, line);
  if (flightHomePage) flightHome->update(readinessChecks(inputs.readiness));
}

// ---- Operations and the backend -----------------------------------------------------------------------------

void HalvixLauncher::setOperating(bool operating) {
  updating = operating;
  lifecycleArea->operatingChanged(operating);
}

RunClosure HalvixLauncher::makeRunClosure() {
  return [self = QPointer<HalvixLauncher>(this)](const QStringList& arguments, CliCompletion completion) {
    if (!self) {
      completion(1, std::nullopt, QStringLiteral("APP_UNAVAILABLE"));
      return;
    }
    self->runCLI(arguments, std::move(completion));
  };
}

void HalvixLauncher::runCLI(const QStringList& arguments, CliCompletion completion) {
  if (environment.flavour.sandboxClient) {
    runSandboxCommand(arguments, completion);
    return;
  }
  const QPointer<HalvixLauncher> self(this);
  CommandRunner::run(
      arguments, updating,
      [self](const BackendProcessPtr& process) {
        if (self && self->updating) self->operatingProcess = process;
      },
      [self, completion = std::move(completion)](const BackendProcessPtr& process, const CommandOutcome& outcome) {
        // A later command of the same operation may have replaced this one; leave that one in place.
        if (self && self->operatingProcess == process) self->operatingProcess = nullptr;
        completion(outcome.status, outcome.reply, outcome.code);
      });
}

void HalvixLauncher::runSandboxCommand(const QStringList& arguments, const CliCompletion& completion) {
  // The development server is reached through the flight home's relay client and its sandbox credential.
  const QJsonObject body = QJsonDocument::fromJson(sandboxCommandRequestBody(arguments)).object();
  const bool sent = flightHomePage && flightHome->sendSandboxCommand(
                                          body, [completion](const std::optional<QJsonObject>& reply, int status) {
                                            const CommandOutcome outcome = sandboxCommandOutcome(reply, status);
                                            completion(outcome.status, outcome.reply, outcome.code);
                                          });
  if (!sent) {
    const CommandOutcome outcome = sandboxUnavailableOutcome();
    completion(outcome.status, outcome.reply, outcome.code);
  }
}

void HalvixLauncher::requestTermination() { lifecycleArea->requestTermination(); }

QMenu* HalvixLauncher::openMainMenu() {
  if (!titleStrip) return nullptr;
  // While no tray shows the status item, its items must stay reachable from the window.
  const bool statusItemShown = trayItem && trayItem->isVisible();
  return mainMenu->popUp(titleStrip->titleButton, !statusItemShown);
}

void HalvixLauncher::openConsole() {
  if (environment.flavour.sandboxClient) return;
  openAccountPage(AccountService::consoleUrl());
}

bool HalvixLauncher::openAccountPage(const QUrl& url) {
  if (!AccountService::mayOpen(url)) return false;
  return environment.openUrl(url);
}
