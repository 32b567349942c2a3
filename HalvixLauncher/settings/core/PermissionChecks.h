#pragma once
// The three permission checks (the launcher's own grants, the desktop host's grants, Documents access) and the
// System Settings monitor. Each check runs at most once at a time; a request while it runs is remembered and run
// once afterwards. The host and Documents checks are bounded by an 8-second watchdog that marks them timed out
// while their worker keeps waiting; a late result still lands. All state lives on the main thread.
#include "settings/core/CheckScheduler.h"
#include "settings/core/PermissionTexts.h"

#include <functional>
#include <memory>
#include <optional>

// What the checks call back into: rendering, the drag guide, the status line and the other two checks.
struct PermissionCheckView {
  std::function<bool()> pageBuilt = [] { return true; };
  std::function<void(bool pending)> showPermissions = [](bool) {};
  // The Documents row; `checkStarting` reads unknown as checking and known values as being rechecked.
  std::function<void(bool checkStarting)> showDocuments = [](bool) {};
  std::function<void()> updatePermissionHint = [] {};
  // Closes the drag guide when it was opened for `key`.
  std::function<void(const QString& key)> closeGuideFor = [](const QString&) {};
  std::function<void(const QString& text)> setActionStatus = [](const QString&) {};
  std::function<void()> refreshBackgroundState = [] {};
  std::function<void()> refreshToolPrivacy = [] {};
};

// The slow parts, each run off the main thread.
struct PermissionCheckSeams {
  std::function<PermissionMap()> applicationProbe;
  std::function<std::optional<QJsonObject>()> hostRun;
  std::function<TriState()> documentsProbe;
};

class PermissionChecks {
 public:
  static constexpr double kWatchdogSeconds = 8.0;
  static constexpr double kMonitorSeconds = 2.0;
  // The monitor ends on its own after this many ticks (5 minutes): long enough to find a list in System Settings,
  // unlock it, switch the launcher on and answer a relaunch prompt, short enough that a missed return or quit
  // costs at most that many host runs.
  static constexpr int kMonitorTickLimit = 150;
  static constexpr const char* kSystemSettingsIdentifier = "com.apple.systempreferences";

  PermissionChecks(CheckScheduler& scheduler, PermissionCheckSeams seams, PermissionCheckView view, bool sandbox);
  ~PermissionChecks();

  void refreshDesktopPermissions();
  void refreshApplicationPermissions();
  void refreshHelperPermissions();
  void refreshDocuments(bool userInitiated);
  // The recheck button's four checks (background, redaction, Documents, permissions).
  void runFourChecks();

  void startPermissionMonitoring();
  void stopPermissionMonitor();
  bool monitoring() const { return monitor.has_value(); }
  // System Settings came to the front (`windowVisible`: the main window is shown) or quit.
  void applicationActivated(const QString& bundleIdentifier, bool windowVisible);
  void applicationTerminated(const QString& bundleIdentifier);

  // The probe may be replaced (the launcher's own grants read in-process).
  void setApplicationProbe(std::function<PermissionMap()> probe) { seams.applicationProbe = std::move(probe); }

  // State read by the rows, the hint and readiness.
  PermissionMap applicationPermissions, desktopPermissions;
  TriState documentsGranted;
  bool checkingApplicationPermissions = false, applicationPermissionRefreshPending = false;
  bool checkingPermissions = false, permissionRefreshPending = false, permissionCheckTimedOut = false;
  bool checkingDocuments = false, documentsRefreshPending = false, documentsRefreshPendingUserInitiated = false,
       documentsCheckTimedOut = false;

 private:
  void applyApplicationPermissions(const PermissionMap& map);
  void applyHostAnswer(const std::optional<QJsonObject>& permissions);
  void hostWatchdogFired();
  void applyDocuments(TriState result, bool userInitiated);
  void documentsWatchdogFired();
  void monitorTick();

  CheckScheduler& scheduler;
  PermissionCheckSeams seams;
  PermissionCheckView view;
  const bool sandbox;
  std::optional<CheckScheduler::TimerId> hostWatchdog, documentsWatchdog, monitor;
  int monitorTicks = 0;
  // Continuations and timers hold it weakly: they do nothing once the checks are gone.
  std::shared_ptr<PermissionChecks*> self;
};
