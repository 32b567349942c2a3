#pragma once
// The permission and capability section of the settings page: the three checks and the System Settings monitor,
// the rows, switches, readiness block, recheck button and hint, the help and switch dialogs, the capability
// commands and the drag guide. Reaches the window, the backend and the status line only through LauncherHost,
// and the lifecycle only through its accessor.
#include "settings/core/CapabilitySwitching.h"
#include "settings/core/PermissionChecks.h"
#include "settings/PermissionGuides.h"
#include "shell/LauncherAreas.h"
#include "shell/LauncherHost.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// What the section reaches outside the launcher; tests replace each.
struct PermissionControllerSeams {
  std::shared_ptr<CheckScheduler> scheduler;
  PermissionCheckSeams checks;
  // Opens a URL with the desktop (System Settings deep links); false when it failed.
  std::function<bool(const QUrl&)> openUrl;
  // The bundle the launcher runs from (the drag guide needs an ".app").
  QString bundlePath;
  // The pid of a desktop host while one runs (0 otherwise); it is ended when the launcher quits.
  std::shared_ptr<std::atomic<pid_t>> runningHost = std::make_shared<std::atomic<pid_t>>(0);

  // The running launcher's: background threads, the in-process probe, the bundle's halvix-desktop, the home
  // folder's Documents and the platform's URL opening.
  static PermissionControllerSeams standard();
};

class PermissionsController : public QObject {
  Q_OBJECT

 public:
  PermissionsController(LauncherHost& host, PermissionControllerSeams seams);
  // Ends a desktop host still running from a timed-out check.
  ~PermissionsController() override;

  // Checks.
  void refreshDesktopPermissions() { checks->refreshDesktopPermissions(); }
  void refreshDocuments(bool userInitiated) { checks->refreshDocuments(userInitiated); }
  void recheckPermissions() { checks->runFourChecks(); }
  void startPermissionMonitoring() { checks->startPermissionMonitoring(); }
  void stopPermissionMonitor() { checks->stopPermissionMonitor(); }
  void workspaceAppActivated(const QString& bundleIdentifier);
  void workspaceAppTerminated(const QString& bundleIdentifier) { checks->applicationTerminated(bundleIdentifier); }

  // Rendering.
  void showPermissions(bool pending);
  // The Documents row; `checkStarting` reads unknown as checking and known values as being rechecked.
  void renderDocuments(bool checkStarting);
  void updatePermissionHint();
  void showDesktopCapability() { showCapability(Capability::desktop); }
  void showCommandsCapability() { showCapability(Capability::commands); }
  StatusLineInputs statusLineInputs() const;

  // Actions.
  void togglePermission(int tag);
  void showPermissionActivationHelp();
  void openAccessibilitySettings();
  void openScreenCaptureSettings();
  void requestDocuments();
  bool openPrivacySettings(const QString& anchor);
  void showPermissionGuide(PermissionGuideMode mode, const QString& text, const std::optional<QString>& key);
  void closePermissionGuide();
  void enableDesktopCapability() { enableCapability(Capability::desktop); }
  void enableCommandsCapability() { enableCapability(Capability::commands); }
  void disableCapability(const QString& name);
  void flightManageDesktop();
  void flightManageCommands();

  // State.
  PermissionChecks& permissionChecks() { return *checks; }
  PermissionSnapshot snapshot() const;
  TriState capability(Capability capability) const;
  QString permissionStatusMessage, actionStatusMessage;
  bool permissionSettingsVisited = false;
  PermissionDragGuide* permissionDragGuide() const { return guide; }
  std::optional<QString> permissionDragGuideKey;

 private:
  void showCapability(Capability capability);
  void syncPermissionToggle(const QString& key, TriState value, bool enabled);
  void enableCapability(Capability capability);
  void runCapabilitySwitch(Capability capability, bool enable);
  void setActionStatus(const QString& text);
  // The settings page's status line, brought into sight: what is written there answers the user's action.
  void setUpdateStatus(const QString& text);
  void presentTextDialog(const CapabilityDialogText& text, std::function<void()> onPrimary);

  LauncherHost& host;
  PermissionControllerSeams seams;
  void endRunningHost();

  std::unique_ptr<PermissionChecks> checks;
  QPointer<PermissionDragGuide> guide;
};
