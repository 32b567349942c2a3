#include "settings/core/PermissionChecks.h"

namespace {

// A continuation that runs only while the checks still exist.
template <typename Function>
std::function<void()> whileAlive(const std::weak_ptr<PermissionChecks*>& weak, Function function) {
  return [weak, function = std::move(function)] {
    if (auto alive = weak.lock()) function(**alive);
  };
}

}  // namespace

PermissionChecks::PermissionChecks(CheckScheduler& scheduler, PermissionCheckSeams seams, PermissionCheckView view,
                                   bool sandbox)
    : scheduler(scheduler),
      seams(std::move(seams)),
      view(std::move(view)),
      sandbox(sandbox),
      self(std::make_shared<PermissionChecks*>(this)) {}

PermissionChecks::~PermissionChecks() {
  self.reset();
  for (auto* timer : {&hostWatchdog, &documentsWatchdog, &monitor}) {
    if (*timer) scheduler.cancel(**timer);
  }
}

void PermissionChecks::refreshDesktopPermissions() {
  if (sandbox) {
    const PermissionMap granted{{permission_keys::accessibility, true}, {permission_keys::screenCapture, true}};
    applicationPermissions = granted;
    desktopPermissions = granted;
    view.showPermissions(false);
    view.updatePermissionHint();
    return;
  }
  refreshApplicationPermissions();
  refreshHelperPermissions();
}

void PermissionChecks::refreshApplicationPermissions() {
  if (checkingApplicationPermissions) {
    applicationPermissionRefreshPending = true;
    return;
  }
  checkingApplicationPermissions = true;
  scheduler.background([probe = seams.applicationProbe, self = std::weak_ptr<PermissionChecks*>(self)] {
    const PermissionMap map = probe ? probe() : PermissionMap{};
    return whileAlive(self, [map](PermissionChecks& checks) { checks.applyApplicationPermissions(map); });
  });
}

void PermissionChecks::applyApplicationPermissions(const PermissionMap& map) {
  checkingApplicationPermissions = false;
  applicationPermissions = map;
  view.showPermissions(false);
  for (const QString& key : map.keys()) {
    if (map.value(key)) view.closeGuideFor(key);
  }
  view.updatePermissionHint();
  if (applicationPermissionRefreshPending) {
    applicationPermissionRefreshPending = false;
    refreshApplicationPermissions();
  }
}

void PermissionChecks::refreshHelperPermissions() {
  if (!view.pageBuilt()) return;
  if (checkingPermissions) {
    permissionRefreshPending = true;
    return;
  }
  checkingPermissions = true;
  permissionCheckTimedOut = false;
  view.showPermissions(true);
  view.updatePermissionHint();
  hostWatchdog = scheduler.after(kWatchdogSeconds, whileAlive(self, [](PermissionChecks& checks) {
                                   checks.hostWatchdog.reset();
                                   checks.hostWatchdogFired();
                                 }));
  scheduler.background([run = seams.hostRun, self = std::weak_ptr<PermissionChecks*>(self)] {
    const std::optional<QJsonObject> permissions = run ? run() : std::nullopt;
    return whileAlive(self, [permissions](PermissionChecks& checks) { checks.applyHostAnswer(permissions); });
  });
}

void PermissionChecks::hostWatchdogFired() {
  permissionCheckTimedOut = true;
  desktopPermissions.clear();
  view.showPermissions(false);
  view.updatePermissionHint();
}

void PermissionChecks::applyHostAnswer(const std::optional<QJsonObject>& permissions) {
  if (hostWatchdog) scheduler.cancel(*hostWatchdog);
  hostWatchdog.reset();
  checkingPermissions = false;
  permissionCheckTimedOut = false;
  desktopPermissions = grantsFrom(permissions);
  view.showPermissions(false);
  view.updatePermissionHint();
  if (permissionRefreshPending) {
    permissionRefreshPending = false;
    refreshDesktopPermissions();
  }
}

void PermissionChecks::refreshDocuments(bool userInitiated) {
  if (!view.pageBuilt()) return;
  if (sandbox) {
    documentsGranted = true;
    view.showDocuments(false);
    view.updatePermissionHint();
    return;
  }
  if (checkingDocuments) {
    documentsRefreshPending = true;
    documentsRefreshPendingUserInitiated = documentsRefreshPendingUserInitiated || userInitiated;
    return;
  }
  checkingDocuments = true;
  documentsCheckTimedOut = false;
  view.showDocuments(true);
  view.updatePermissionHint();
  if (userInitiated) view.setActionStatus(QStringLiteral("等待系统确认…请手动允许 Halvix 访问文稿目录。"));
  documentsWatchdog = scheduler.after(kWatchdogSeconds, whileAlive(self, [](PermissionChecks& checks) {
                                        checks.documentsWatchdog.reset();
                                        checks.documentsWatchdogFired();
                                      }));
  scheduler.background([probe = seams.documentsProbe, self = std::weak_ptr<PermissionChecks*>(self), userInitiated] {
    const TriState result = probe ? probe() : TriState{};
    return whileAlive(self, [result, userInitiated](PermissionChecks& checks) {
      checks.applyDocuments(result, userInitiated);
    });
  });
}

void PermissionChecks::documentsWatchdogFired() {
  documentsCheckTimedOut = true;
  documentsGranted.reset();
  view.showDocuments(false);
  view.updatePermissionHint();
}

void PermissionChecks::applyDocuments(TriState result, bool userInitiated) {
  if (documentsWatchdog) scheduler.cancel(*documentsWatchdog);
  documentsWatchdog.reset();
  checkingDocuments = false;
  documentsCheckTimedOut = false;
  documentsGranted = result;
  view.showDocuments(false);
  if (result == true) view.closeGuideFor(permission_keys::documents);
  view.updatePermissionHint();
  if (documentsRefreshPending) {
    const bool pendingUserInitiated = documentsRefreshPendingUserInitiated;
    documentsRefreshPending = false;
    documentsRefreshPendingUserInitiated = false;
    refreshDocuments(pendingUserInitiated);
  }
  if (userInitiated) {
    if (!result) {
      view.setActionStatus(QStringLiteral("文稿目录访问状态待确认。请确认目录存在且可用，再点击重试。"));
    } else if (*result) {
      view.setActionStatus(QStringLiteral("文稿目录已授权。项目访问还会由后台连接单独验证。"));
    } else {
      view.setActionStatus(QStringLiteral("文稿目录未授权。请在系统设置中允许 Halvix 后返回检查。"));
    }
  }
}

void PermissionChecks::runFourChecks() {
  view.refreshBackgroundState();
  view.refreshToolPrivacy();
  refreshDocuments(false);
  refreshDesktopPermissions();
}

void PermissionChecks::startPermissionMonitoring() {
  if (sandbox || monitor) return;
  refreshDesktopPermissions();
  monitorTicks = 0;
  monitor = scheduler.every(kMonitorSeconds, whileAlive(self, [](PermissionChecks& checks) { checks.monitorTick(); }));
}

void PermissionChecks::monitorTick() {
  refreshApplicationPermissions();
  // A tick never queues a host check behind a running one.
  if (!checkingPermissions) refreshHelperPermissions();
  if (documentsGranted.has_value() && !checkingDocuments) refreshDocuments(false);
  if (++monitorTicks >= kMonitorTickLimit) stopPermissionMonitor();
}

void PermissionChecks::stopPermissionMonitor() {
  if (monitor) scheduler.cancel(*monitor);
  monitor.reset();
}

void PermissionChecks::applicationActivated(const QString& bundleIdentifier, bool windowVisible) {
  if (sandbox) return;
  if (bundleIdentifier == QLatin1String(kSystemSettingsIdentifier) && windowVisible) startPermissionMonitoring();
}

void PermissionChecks::applicationTerminated(const QString& bundleIdentifier) {
  if (bundleIdentifier != QLatin1String(kSystemSettingsIdentifier) || !monitor) return;
  stopPermissionMonitor();
  runFourChecks();
}
