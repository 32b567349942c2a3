#pragma once
// The launcher's areas as the shell sees them: one controller per area, each built in its own folder (relay/,
// home/, settings/, library/, and the lifecycle in shell/). The shell only knows these interfaces; the
// launcher's composition (LauncherComposition.h, beside main.cpp) builds every real area, and tests and shots
// choose their own. The placeholders (PlaceholderAreas.h, relay/PlaceholderPairing.h) stand in for an area left
// out: they answer every call with nothing and their pages only show their titles.
#include "shell/LauncherHost.h"
#include "shell/core/BackgroundStatus.h"
#include "shell/core/FlightReadinessSettingsState.h"
#include "shell/core/ShellTexts.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
struct FlightTopologySnapshot;

// Account pairing and the relay client (relay/).
class PairingArea {
 public:
  virtual ~PairingArea() = default;
  // The pairing card placed above every page (`FlightPairingView(owner:)`); hidden until the flow shows it.
  virtual QWidget* makePairingView(QWidget* parent) = 0;
  // The sandbox's static preview card: code "000 000", its countdown and status, copy and open enabled.
  virtual void showPairingPreview(const QString& code, const QString& countdown, const QString& status) = 0;
  // `PairingCoordinator.shared.owner` = the delegate.
  virtual void adoptCoordinator() {}
  virtual void refreshPairingAccount() {}
  virtual void requirePairing(const QString& reason) { (void)reason; }
  virtual QString pairingAccountState() const { return QStringLiteral("checking"); }
  virtual void showPairingAccountMenu() {}
  virtual void createPairingCode() {}
  virtual void logoutAccount() {}
  // Read by the operation flag before it enables the pairing controls, and by uninstall.
  virtual bool creatingPairing() const { return false; }
  virtual bool checkingPairingAccount() const { return false; }
  virtual std::optional<QUrl> pairingDashboardUrl() const { return std::nullopt; }
  // A pairing code is on screen (`activePairingId` set).
  virtual bool pairingCodeActive() const { return false; }
  // For the flight home: the relay demanded a new sign-in, the code on screen, and the end of that demand
  // once the relay stream works again (the card is hidden).
  virtual bool pairingAuthRequired() const { return false; }
  virtual std::optional<QString> activeCodeId() const { return std::nullopt; }
  virtual void endPairingAuthRequired() {}
};

// The flight home (home/).
class FlightHomeArea {
 public:
  virtual ~FlightHomeArea() = default;
  // `FlightHome(owner:)`: the hub page filling the device page (or the preview window).
  virtual QWidget* makeFlightHome(QWidget* parent) = 0;
  // Readiness rows and the local machine of the diagram.
  virtual void update(const ReadinessChecks& checks) { (void)checks; }
  // Sends a backend command of the sandbox client to the development server through the page's relay client
  // (`FlightHome.topologyService`) and its sandbox credential; `done` gets the reply and the HTTP status. False,
  // and `done` never runs, without a page or without a sandbox credential.
  using SandboxCommandDone = std::function<void(const std::optional<QJsonObject>& reply, int status)>;
  virtual bool sendSandboxCommand(const QJsonObject& body, SandboxCommandDone done) {
    (void)body;
    (void)done;
    return false;
  }
  // The paired account's label on the page (`FlightHome.setAccountLabel`).
  virtual void setAccountLabel(const std::optional<QString>& label) { (void)label; }
  // The device credential changed (a pairing wrote it, a logout or an uninstall took it away): the page stops
  // searching and its relay client re-reads it at once, whichever page is shown.
  virtual void credentialsChanged() {}
};

// What the status line and the readiness checks are computed from.
struct StatusLineInputs {
  QString permissionStatusMessage;
  QString actionStatusMessage;
  ReadinessInputs readiness;
};

// Machine settings: permissions, capabilities, redaction, mobile and browsers (settings/).
class MachineSettingsArea {
 public:
  virtual ~MachineSettingsArea() = default;
  virtual QWidget* makeToolPrivacyPage(QWidget* parent) = 0;
  virtual void showPermissions(const std::optional<QJsonObject>& document, bool pending) {
    (void)document;
    (void)pending;
  }
  // First render of the settings page's rows, right after it was built.
  virtual void showXcodePermission() {}
  virtual void showMobileStatus() {}
  virtual void showBrowserStatus() {}
  virtual void showChromeExtensionStatus() {}
  // Redraws after the operation flag or the background state changed.
  virtual void showToolPrivacy() {}
  virtual void showDesktopCapability() {}
  virtual void showCommandsCapability() {}
  // The capability rows, readiness summary and permission hint (the lifecycle redraws the badge first).
  virtual void updatePermissionHint() {}
  // Read by the operation flag before it enables the Xcode and browser rows.
  virtual bool requestingXcodePermission() const { return false; }
  virtual std::optional<QString> preparingBrowser() const { return std::nullopt; }
  // Raised by the redaction page on every change it makes; a background check started before a change keeps
  // the redaction values the page set.
  virtual int privacyMutationEpoch() const { return 0; }
  // The redaction page's read and save, as the permission hint and recheck button read them.
  struct ToolPrivacyProgress {
    bool checking = false, checkTimedOut = false, saving = false;
  };
  virtual ToolPrivacyProgress toolPrivacyProgress() const { return {}; }
  virtual StatusLineInputs statusLineInputs() const { return {}; }
  // The checks and browser, redaction and extension states the flight home's readiness rows mirror.
  virtual FlightReadinessSettingsState readinessSettings() const { return {}; }

  // Checks, in the launch's order.
  virtual void refreshMobileStatus(bool force) { (void)force; }
  virtual void refreshBrowserStatus() {}
  virtual void refreshToolPrivacy() {}
  virtual void refreshDocuments(bool userInitiated) { (void)userInitiated; }
  virtual void refreshDesktopPermissions() {}
  virtual void prepareChromeExtensionHost() {}
  virtual void startChromeExtensionStatusMonitoring() {}
  virtual void refreshChromeExtensionStatus() {}
  virtual std::optional<bool> chromeExtensionPrepared() const { return std::nullopt; }
  virtual void waitForChromeExtensionConnection() {}
  // Invalidates the System Settings monitor.
  virtual void stopPermissionMonitor() {}
  virtual void closePermissionGuide() {}
  // Another application came to the front or quit (System Settings starts and ends the permission monitor).
  virtual void workspaceAppActivated(const QString& bundleIdentifier) { (void)bundleIdentifier; }
  virtual void workspaceAppTerminated(const QString& bundleIdentifier) { (void)bundleIdentifier; }

  // Actions of the settings page's rows and links; `tag` is the toggle's index.
  virtual void recheckPermissions() {}
  virtual void openAccessibilitySettings() {}
  virtual void openScreenCaptureSettings() {}
  virtual void requestDocuments() {}
  virtual void showXcodeDetails() {}
  virtual void enableDesktopCapability() {}
  virtual void enableCommandsCapability() {}
  virtual void openToolPrivacyDetails() {}
  virtual void toggleToolPrivacy() {}
  // The home page's redaction row: the opposite of the switch once its state is known, else a fresh read.
  virtual void flightTogglePrivacy() {}
  virtual void togglePermission(int tag) { (void)tag; }
  virtual void showPermissionActivationHelp() {}
  virtual void showIOSDetails() {}
  virtual void showAndroidDetails() {}
  virtual void showChromeExtensionHelp() {}
  virtual void configureEdgeConnection() {}
  virtual void toggleMobileViewer(int tag) { (void)tag; }
  virtual void showChromeAuthorization() {}
  virtual void showEdgeAuthorization() {}
  virtual void recheckMobileStatus() {}
};

// Background state, update, quit, restart and uninstall (shell/).
class LifecycleArea {
 public:
  virtual ~LifecycleArea() = default;
  virtual void refreshBackgroundState() {}
  virtual void restartConnection() {}
  virtual void checkForUpdates() {}
  virtual void uninstallConnection() {}
  // Every quit request (menu, status item). Without a lifecycle the application ends at once.
  virtual void requestTermination();
  // Closing the main window: true lets it hide.
  virtual bool windowShouldClose() { return true; }
  // The operation flag changed: enable or disable the controls that start operations.
  virtual void operatingChanged(bool operating) { (void)operating; }
  // The badge, the flight home's background text and the sidebar dot.
  virtual void updateBackgroundBadge() {}
  // A failed lifecycle or capability command on the status line.
  virtual void lifecycleError(const QString& code) { (void)code; }
  // Checks the application an update installed and starts it as a new instance (also after the browser
  // extension's update, with `reconnectChrome`).
  virtual void openUpdatedApplication(const QJsonObject& installReply, bool reconnectChrome) {
    (void)installReply;
    (void)reconnectChrome;
  }
  // What the last background check found (none without a lifecycle).
  virtual const BackgroundCapabilities* backgroundCapabilities() const { return nullptr; }
  // The background check as the permission section shows it.
  struct BackgroundCheck {
    bool checking = false, timedOut = false, operationPending = false;
    std::optional<QString> state;
  };
  virtual BackgroundCheck backgroundCheck() const { return {}; }
  // The update row's summary of the flight home.
  virtual QString updateSummaryText() const { return QStringLiteral("待检查"); }
  // A redaction save the running backend loaded: it supports redaction, reloads live, and has this loaded.
  virtual void takeToolPrivacyLoadState(std::optional<bool> active, std::optional<QMap<QString, bool>> categories) {
    (void)active;
    (void)categories;
  }
  // A capability switch the backend confirmed ("desktop" or "commands").
  virtual void setCapability(const QString& name, bool enabled) {
    (void)name;
    (void)enabled;
  }
};

// Local call history (library/).
class LocalHistoryArea {
 public:
  virtual ~LocalHistoryArea() = default;
  virtual QWidget* view() = 0;
  // The sidebar's history tree.
  virtual QWidget* sidebarTree() = 0;
  virtual void loadSessions(bool reset) { (void)reset; }
  virtual bool sessionLoading() const { return false; }
  virtual bool sessionsLoaded() const { return false; }
  virtual void setHistoryVisible(bool visible) { historyShown = visible; }
  bool historyVisible() const { return historyShown; }
  virtual void selectCurrentTree() {}
  // Relay context from the flight home: every accepted snapshot, and its reset.
  virtual void updateTopology(const FlightTopologySnapshot& snapshot) { (void)snapshot; }
  virtual void clearTopologyContext() {}
  // The history source: a backup's "config.json", or none for the current connection's records.
  virtual void switchHistory(const std::optional<QString>& configPath) { (void)configPath; }
  virtual std::optional<QString> historyConfigPath() const { return std::nullopt; }

 private:
  bool historyShown = false;
};

// Task plans (library/).
class LocalPlansArea {
 public:
  virtual ~LocalPlansArea() = default;
  virtual QWidget* view() = 0;
  virtual void loadPlans(bool reset) { (void)reset; }
  virtual bool loaded() const { return false; }
  virtual bool loading() const { return false; }
};

// Skills and MCP entries (library/).
class MachineLibraryArea {
 public:
  virtual ~MachineLibraryArea() = default;
  virtual QWidget* view() = 0;
  // "skill" or "mcp".
  virtual void activate(const QString& kind) { (void)kind; }
};

// How the delegate makes its areas. The launcher's composition (LauncherComposition.h), tests and shots each
// choose their own.
struct LauncherAreaFactory {
  std::function<std::unique_ptr<PairingArea>(LauncherHost&)> pairing;
  std::function<std::unique_ptr<FlightHomeArea>(LauncherHost&)> flightHome;
  std::function<std::unique_ptr<MachineSettingsArea>(LauncherHost&)> machineSettings;
  std::function<std::unique_ptr<LifecycleArea>(LauncherHost&)> lifecycle;
  std::function<std::unique_ptr<LocalHistoryArea>(RunClosure run, std::function<void()> onTreeSelection,
                                                  std::function<void()> onProjectSelection)>
      history;
  std::function<std::unique_ptr<LocalPlansArea>(RunClosure run, bool embedded)> plans;
  std::function<std::unique_ptr<MachineLibraryArea>(RunClosure run)> machineLibrary;
};
