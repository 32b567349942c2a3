#pragma once
// The browser connections of the machine page: reads and changes the backend's connection configuration per
// browser (Microsoft Edge freely, the old Chrome configuration only switched off), renders the Edge row and the
// hint line under the browser rows, and shows the connection-mode and authorisation alerts. One status read and
// one change at a time; each has a 12 s watchdog that only marks it as overdue.
#include "settings/ChromeExtensionInstallGuide.h"
#include "settings/core/BrowserConnectionRules.h"
#include "settings/core/CheckScheduler.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class LauncherHost;
class PermissionsController;
class WrappingLabel;

// What the browser rows reach outside the launcher; tests replace each.
struct BrowserSeams {
  std::shared_ptr<CheckScheduler> scheduler;
  // Seconds on a monotonic clock.
  std::function<double()> now;
  // Where installed browsers are looked for, in order: "/Applications", then the home folder's.
  std::function<QStringList()> applicationFolders;
  // The bundle of the first running Google Chrome, or none.
  std::function<std::optional<QString>()> runningChrome;
  // Opens a URL with an application bundle; false when opening failed.
  std::function<bool(const QString& url, const QString& application)> openUrlWith;
  InstallGuideSeams guide;
  // The platform's workspace, window list and screens; real clocks and timers.
  static BrowserSeams standard();
};

class BrowserConnectionsController : public QObject {
  Q_OBJECT

 public:
  static constexpr double kWatchdogSeconds = 12.0;

  // `chromeFeedback` is the extension's last message (shown when no change message is); `showChromeRow` renders
  // the Chrome row.
  BrowserConnectionsController(LauncherHost& host, PermissionsController& permissions, BrowserSeams& seams,
                               std::function<std::optional<QString>()> chromeFeedback,
                               std::function<void()> showChromeRow);
  ~BrowserConnectionsController() override;

  void refreshBrowserStatus();
  void showBrowserStatus();
  void configureBrowserConnection(const QString& browser);
  void performBrowserChange(const QString& browser, const QString& action, const std::optional<QString>& mode,
                            const QString& revision);
  void showBrowserAuthorization(const QString& browser);
  // 0: Chrome, anything else: Edge.
  void openBrowserDebugSettings(int tag);
  void openBrowserPrivacySettings();

  std::optional<QJsonObject> browserConnectionStatus;
  bool checkingBrowserStatus = false, browserStatusTimedOut = false, browserPreparationTimedOut = false;
  std::optional<QString> preparingBrowser, browserFeedback;
  QPointer<WrappingLabel> browserAuthorizationFeedback;

 private:
  void showAuthorizationFeedback(const QString& text);

  LauncherHost& host;
  PermissionsController& permissions;
  BrowserSeams& seams;
  std::function<std::optional<QString>()> chromeFeedback;
  std::function<void()> showChromeRow;
  std::optional<CheckScheduler::TimerId> statusWatchdog, changeWatchdog;
};
