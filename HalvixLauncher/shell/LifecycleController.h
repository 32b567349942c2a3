#pragma once
// The launcher's hold on its backend service: the background state with its watchdog and generations, the
// app-wide operation flag's enable table, the update flow, the quit that waits for the backend, window close,
// restart and uninstall. Reached through the delegate's lifecycle() accessor.
#include "shell/LauncherAreas.h"
#include "shell/core/BackgroundStatus.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class LifecycleController : public QObject, public LifecycleArea {
  Q_OBJECT

 public:
  // `terminate` ends the application once nothing holds it any more (the running launcher quits its event loop).
  explicit LifecycleController(LauncherHost& host, std::function<void()> terminate = {});

  // Background state.
  void refreshBackgroundState() override;
  void updateBackgroundBadge() override;
  void operatingChanged(bool busy) override;
  const BackgroundCapabilities* backgroundCapabilities() const override { return &capabilities; }
  void takeToolPrivacyLoadState(std::optional<bool> active, std::optional<QMap<QString, bool>> categories) override {
    capabilities.toolPrivacySupported = true;
    capabilities.toolPrivacyLiveReloadSupported = true;
    capabilities.toolPrivacyActive = active;
    capabilities.toolPrivacyActiveCategories = std::move(categories);
  }
  BackgroundCheck backgroundCheck() const override {
    return {checkingBackground, backgroundCheckTimedOut, backgroundOperationPending, backgroundState};
  }
  QString updateSummaryText() const override { return updateSummary; }
  void setCapability(const QString& name, bool enabled) override {
    (name == QLatin1String("desktop") ? capabilities.desktopCapability : capabilities.commandsCapability) = enabled;
  }

  // Update.
  void checkForUpdates() override;
  void runUpdate(const QString& action, const std::optional<QStringList>& arguments, const std::optional<QString>& label,
                 CliCompletion completion);
  void confirmDownloadedUpdate(const QString& directory, const QString& version);
  void openUpdatedApplication(const QJsonObject& installReply, bool reconnectChrome) override;
  void updateError(const QString& code, bool installing);

  // Quit and window close.
  void requestTermination() override;
  bool windowShouldClose() override;

  // Restart and uninstall.
  void restartConnection() override { confirmLifecycle(QStringLiteral("restart")); }
  void confirmLifecycle(const QString& action);
  void performLifecycle(const QString& action, bool interrupt);
  // The question before a restart interrupts `requests` requests and `appSessions` App sessions.
  void askToInterrupt(const QString& action, std::int64_t requests, std::int64_t appSessions);
  void uninstallConnection() override;
  // The uninstall command's answer.
  void takeUninstallAnswer(std::int32_t status, const std::optional<CliReply>& reply, const QString& code);
  void lifecycleError(const QString& code) override;

  // State the badge, the settings pages and the flight home read.
  bool checkingBackground = false;
  int backgroundEpoch = 0;
  bool backgroundRefreshPending = false;
  bool backgroundCheckTimedOut = false;
  std::optional<QString> backgroundState;
  bool backgroundOperationPending = false;
  BackgroundCapabilities capabilities;
  // The flight home's update row.
  QString updateSummary = QStringLiteral("待检查");
  // The next quit ends the process at once (never cleared again).
  bool allowTermination = false;
  // A backend quit runs.
  bool quitting = false;
  // How long a status check may take before the badge says so.
  int watchdogMilliseconds = 10000;
  // The update confirmation (an application-modal alert) while it is open.
  QWidget* updateAlert() const { return alert; }

 private:
  void takeBackgroundAnswer(int epoch, int privacyEpoch, std::int32_t status, const std::optional<CliReply>& reply);
  void backgroundCheckTimedOutNow(int epoch);
  void updatePermissionHint();
  // The settings page's status line, brought into sight: what is written there answers the user's action.
  void setUpdateStatus(const QString& text);
  void setUpdateLabel(const QString& label);
  // Ends the update flow without a new instance: flag cleared, button back to "检查更新".
  void endUpdate();
  void takeCheck(std::int32_t status, const std::optional<CliReply>& reply, const QString& code);
  void takeDownload(const QString& latest, std::int32_t status, const std::optional<CliReply>& reply, const QString& code);
  void takeInstall(std::int32_t status, const std::optional<CliReply>& reply, const QString& code);
  void quitEnded(bool succeeded);
  void takeLifecycleAnswer(const QString& action, std::int32_t status, const std::optional<CliReply>& reply,
                           const QString& code);
  void recheckAfterReopenFailure();
  bool previewOrSandbox() const;
  // Starts a launcher as a new instance (detached); true once it runs.
  bool startNewInstance(const QString& executable, const QStringList& arguments);

  LauncherHost& host;
  std::function<void()> terminate;
  QTimer watchdog;
  int watchdogEpoch = 0;
  // The flag's last value, so that only the step from idle to busy raises the generation.
  bool operating = false;
  QPointer<QWidget> alert;
};
