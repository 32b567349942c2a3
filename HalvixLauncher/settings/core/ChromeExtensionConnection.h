#pragma once
// The launcher's view of the browser extension's connection: registering the browser host, asking the backend
// whether the extension is connected and enabled (one query at a time with at most one repeat, replies from
// before the latest registration dropped), the 15 s monitor, the install wait (2 s poll, 75 s deadline) and the
// compatibility check that may update the connection component. Timers run on the scheduler; no timer or
// watchdog cancels a backend command, whose completion alone clears its flag.
#include "settings/core/BrowserConnectionRules.h"
#include "settings/core/CheckScheduler.h"
#include "shell/core/CommandRunner.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

using ConnectionCompletion =
    std::function<void(std::int32_t status, const std::optional<CliReply>& reply, const QString& code)>;
using ConnectionRun = std::function<void(const QStringList& arguments, ConnectionCompletion completion)>;

// What the connection reaches outside itself; the settings page fills it in, tests replace it.
struct ChromeConnectionHooks {
  ConnectionRun run;
  // Seconds on a monotonic clock (the scheduler's own in tests).
  std::function<double()> now;
  // The monitor may query: the main window is visible and shows the device page.
  std::function<bool()> pageVisible = [] { return false; };
  std::function<bool()> isOperating = [] { return false; };
  std::function<void(bool)> setOperating = [](bool) {};
  // Hands an "ensure-compatible" reply that updated the component to the update flow.
  std::function<void(const QJsonObject&)> openUpdatedApplication = [](const QJsonObject&) {};
  // Renders the Chrome row; renders the browser rows and hint (which renders the Chrome row too).
  std::function<void()> showChromeExtensionStatus = [] {};
  std::function<void()> showBrowserStatus = [] {};
  // Hides and drops the install guide; clears the browser change message.
  std::function<void()> dropInstallGuide = [] {};
  std::function<void()> clearBrowserFeedback = [] {};
};

class ChromeExtensionConnection : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMonitorInterval = 15.0, kPollInterval = 2.0, kWaitSeconds = 75.0;

  ChromeExtensionConnection(CheckScheduler& scheduler, ChromeConnectionHooks hooks);
  ~ChromeExtensionConnection() override;

  void prepareChromeExtensionHost();
  void refreshChromeExtensionStatus();
  void startChromeExtensionStatusMonitoring();
  void waitForChromeExtensionConnection();
  void finishChromeExtensionConnection(bool connected);
  void ensureChromeExtensionCompatibility();

  // What the Chrome row is drawn from.
  ChromeExtensionView view() const;
  bool waiting() const { return installTimer.has_value(); }

  TriState chromeExtensionPrepared, chromeExtensionConnected, chromeExtensionEnabled;
  bool preparingChromeExtension = false, checkingChromeExtension = false, chromeExtensionRefreshPending = false,
       checkingChromeCompatibility = false;
  int chromeExtensionEpoch = 0;
  std::optional<double> chromeExtensionInstallDeadline;
  std::optional<QString> chromeExtensionFeedback;

 private:
  void applyStatus(std::int32_t status, const std::optional<CliReply>& reply);
  void installTick();
  void monitorTick();
  void stopInstallTimer();
  void compatibilityAnswered(std::int32_t status, const std::optional<CliReply>& reply, const QString& code);

  CheckScheduler& scheduler;
  ChromeConnectionHooks hooks;
  std::optional<CheckScheduler::TimerId> statusTimer, installTimer;
};
