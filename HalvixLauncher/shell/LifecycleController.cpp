#include "shell/LifecycleController.h"

#include "kit/ActionButton.h"
#include "kit/Badge.h"
#include "kit/Dialog.h"
#include "kit/KitLabel.h"
#include "kit/core/Palette.h"
#include "shell/FlightSidebarView.h"
#include "shell/SettingsPage.h"
#include "shell/ShellStatusViews.h"
#include "shell/ShellViews.h"
#include "shell/core/AppBundle.h"
#include "shell/core/DetachedInstance.h"
#include "shell/core/LaunchFlavour.h"
#include "shell/core/LifecycleTexts.h"
#include "shell/core/QuitHelper.h"
#include "shell/core/UpdatedApplication.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdio>

namespace {

const QString kCheckLabel = QStringLiteral("检查更新");
const QString kUnconfirmedState = QStringLiteral("UPDATE_STATE_UNCONFIRMED");

void setEnabled(QWidget* control, bool enabled) {
  if (control) control->setEnabled(enabled);
}

// The bundle's own launcher executable, the one a new instance starts from.
QString launcherExecutable(const QString& bundlePath) { return bundlePath + QStringLiteral("/Contents/MacOS/HalvixLauncher"); }

}  // namespace

namespace {

// Ends the event loop whatever windows are open. quit() would first ask every window to close, and the main
// window only hides while a guide or another window may stay: that quit would be given up.
void endApplication() { QCoreApplication::exit(0); }

}  // namespace

LifecycleController::LifecycleController(LauncherHost& host, std::function<void()> terminate)
    : host(host), terminate(terminate ? std::move(terminate) : endApplication) {
  watchdog.setSingleShot(true);
  connect(&watchdog, &QTimer::timeout, this, [this] { backgroundCheckTimedOutNow(watchdogEpoch); });
}

bool LifecycleController::previewOrSandbox() const {
  return host.flavour().sandboxClient || host.flavour().topologyPreview;
}

// ---- Background state ------------------------------------------------------------------------------------

void LifecycleController::refreshBackgroundState() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->recheckPermissionsButton) return;
  // The process is about to end: a fresh picture would never be shown.
  if (allowTermination) return;
  if (checkingBackground || host.isOperating()) {
    backgroundRefreshPending = true;
    return;
  }
  backgroundRefreshPending = false;
  checkingBackground = true;
  backgroundCheckTimedOut = false;
  const int epoch = backgroundEpoch;
  const int privacyEpoch = host.machineSettings().privacyMutationEpoch();
  updatePermissionHint();
  watchdogEpoch = epoch;
  watchdog.start(watchdogMilliseconds);
  const QPointer<LifecycleController> self(this);
  host.runCLI({QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("status")},
              [self, epoch, privacyEpoch](std::int32_t status, const std::optional<CliReply>& reply, const QString&) {
                if (self) self->takeBackgroundAnswer(epoch, privacyEpoch, status, reply);
              });
}

void LifecycleController::backgroundCheckTimedOutNow(int epoch) {
  if (!checkingBackground || epoch != backgroundEpoch) return;
  backgroundCheckTimedOut = true;
  backgroundState.reset();
  capabilities.forget();
  // Still checking: a late answer completes the check.
  updatePermissionHint();
}

void LifecycleController::takeBackgroundAnswer(int epoch, int privacyEpoch, std::int32_t status,
                                               const std::optional<CliReply>& reply) {
  watchdog.stop();
  checkingBackground = false;
  backgroundCheckTimedOut = false;
  if (epoch != backgroundEpoch || backgroundRefreshPending) {
    backgroundRefreshPending = true;
    if (!host.isOperating()) refreshBackgroundState();
    return;
  }
  const bool failed = status != 0 || !reply;
  const BackgroundStatusReply read = failed ? BackgroundStatusReply{} : BackgroundStatusReply::read(*reply);
  capabilities.take(failed, read, privacyEpoch == host.machineSettings().privacyMutationEpoch());
  const BackgroundReading reading = readBackground(failed, read);
  backgroundOperationPending = reading.operationPending;
  backgroundState = reading.state;
  // Read in the background, not the answer to anything the user did just now: the page stays where it is.
  if (reading.statusLine) setSettingsStatusLine(host.settingsPage(), *reading.statusLine, false);
  if (const SettingsPageControls* page = host.settingsPage(); page && page->restartButton) {
    page->restartButton->setLabel(restartLabel(backgroundState));
  }
  updatePermissionHint();
}

void LifecycleController::updatePermissionHint() {
  updateBackgroundBadge();
  host.machineSettings().updatePermissionHint();
}

void LifecycleController::updateBackgroundBadge() {
  const ShellStatusViews& views = host.statusViews();
  if (!views.backgroundBadge) return;
  const BackgroundLook look =
      backgroundLook(checkingBackground, backgroundCheckTimedOut, backgroundOperationPending, backgroundState);
  views.backgroundBadge->setText(look.badgeText);
  views.backgroundBadge->setDot(look.badgeDot);
  views.backgroundBadge->setAccessibleName(look.badgeText);
  std::optional<QString> flightStatus;
  if (views.flightBackgroundStatus) {
    views.flightBackgroundStatus->setText(look.flightStatus);
    flightStatus = look.flightStatus;
  }
  if (views.sidebarStatusDot) views.sidebarStatusDot->setFill(look.sidebarDot);
  // The dot, the version beside it and their area tell the state in their tool tips.
  for (QWidget* view : {static_cast<QWidget*>(views.sidebarStatusDot), static_cast<QWidget*>(views.sidebarBottomArea)}) {
    if (view) view->setToolTip(flightStatus.value_or(QString()));
  }
  if (FlightSidebarView* sidebar = host.sidebarView()) {
    if (QWidget* version = sidebar->sidebarParts().version) version->setToolTip(flightStatus.value_or(QString()));
    if (QWidget* collapse = sidebar->sidebarParts().collapseButton) collapse->setToolTip(collapseToolTip(flightStatus));
  }
}

void LifecycleController::operatingChanged(bool busy) {
  if (busy && !operating) {
    // An answer of a check under way is now outdated, and a fresh check follows the operation.
    ++backgroundEpoch;
    backgroundRefreshPending = true;
  }
  operating = busy;
  PairingArea& pairing = host.pairing();
  MachineSettingsArea& settings = host.machineSettings();
  const SettingsPageControls* page = host.settingsPage();
  if (page) {
    for (QWidget* control : {static_cast<QWidget*>(page->updateButton), static_cast<QWidget*>(page->restartButton),
                             static_cast<QWidget*>(page->quitButton)}) {
      setEnabled(control, !busy);
    }
    setEnabled(page->pairingButton, !busy && !pairing.creatingPairing() && !pairing.checkingPairingAccount());
    setEnabled(page->pairingAccountLink,
               !busy && !pairing.checkingPairingAccount() && pairing.pairingDashboardUrl().has_value());
    for (QWidget* control : {static_cast<QWidget*>(page->desktopButton), static_cast<QWidget*>(page->commandsButton),
                             static_cast<QWidget*>(page->iosSimulatorButton),
                             static_cast<QWidget*>(page->androidSimulatorButton)}) {
      setEnabled(control, !busy);
    }
    if (page->toolPrivacyButton) setEnabled(page->toolPrivacyButton->details(), !busy);
    setEnabled(page->xcodePermissionButton, !busy && !settings.requestingXcodePermission());
    const bool browserFree = !busy && !settings.preparingBrowser();
    setEnabled(page->chromeConnectionButton, browserFree);
    if (page->edgeConnectionButton) setEnabled(page->edgeConnectionButton->details(), browserFree);
  }
  settings.showToolPrivacy();
  settings.showMobileStatus();
  settings.showBrowserStatus();
  settings.showDesktopCapability();
  settings.showCommandsCapability();
  // After the redraw, so that the flag decides.
  if (page) {
    for (const char* key : {"accessibility", "screenCapture", "documents"}) setEnabled(page->permissionToggles.value(key), !busy);
  }
  updatePermissionHint();
  if (!busy && backgroundRefreshPending) refreshBackgroundState();
}

// ---- Status line and button ------------------------------------------------------------------------------

void LifecycleController::setUpdateStatus(const QString& text) { setSettingsStatusLine(host.settingsPage(), text, true); }

void LifecycleController::setUpdateLabel(const QString& label) {
  if (const SettingsPageControls* page = host.settingsPage(); page && page->updateButton) page->updateButton->setLabel(label);
}

void LifecycleController::endUpdate() {
  host.setOperating(false);
  setUpdateLabel(kCheckLabel);
}

void LifecycleController::lifecycleError(const QString& code) { setUpdateStatus(lifecycleErrorLine(code)); }

bool LifecycleController::startNewInstance(const QString& executable, const QStringList& arguments) {
  // The new instance must not find this one answering on the reopen socket and hand itself back.
  host.setReopenListening(false);
  const bool started = startDetachedInstance(executable, arguments);
  if (!started) host.setReopenListening(true);
  return started;
}

// ---- Update ----------------------------------------------------------------------------------------------

void LifecycleController::checkForUpdates() {
  if (host.isOperating() || host.sheetAttached()) return;
  if (previewOrSandbox()) {
    updateSummary = QStringLiteral("沙盒预览");
    setUpdateStatus(QStringLiteral("沙盒预览不连接正式更新渠道，请在正式客户端检查更新。"));
    return;
  }
  setUpdateStatus(QStringLiteral("正在查询正式更新渠道…"));
  updateSummary = QStringLiteral("检查中…");
  const QPointer<LifecycleController> self(this);
  runUpdate(QStringLiteral("check"), std::nullopt, std::nullopt,
            [self](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
              if (self) self->takeCheck(status, reply, code);
            });
}

void LifecycleController::runUpdate(const QString& action, const std::optional<QStringList>& arguments,
                                    const std::optional<QString>& label, CliCompletion completion) {
  host.setOperating(true);
  setUpdateLabel(label.value_or(action == u"check" ? QStringLiteral("正在检查…") : QStringLiteral("正在更新…")));
  host.runCLI(arguments.value_or(QStringList{QStringLiteral("update"), action}), std::move(completion));
}

void LifecycleController::takeCheck(std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
  const std::optional<bool> available = reply ? jsonBool(*reply, QStringLiteral("updateAvailable")) : std::nullopt;
  const std::optional<QString> latest = reply ? jsonString(*reply, QStringLiteral("latestVersion")) : std::nullopt;
  const std::optional<QString> installed = reply ? jsonString(*reply, QStringLiteral("installedVersion")) : std::nullopt;
  if (status != 0 || !available || !latest || !installed) {
    endUpdate();
    updateError(code, false);
    return;
  }
  if (*available) {
    setUpdateStatus(QStringLiteral("正在下载并校验 ") + *latest + QStringLiteral("，请保持窗口打开…"));
    updateSummary = QStringLiteral("下载中…");
    const QPointer<LifecycleController> self(this);
    runUpdate(QStringLiteral("download"), std::nullopt, QStringLiteral("正在下载…"),
              [self, latest = *latest](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
                if (self) self->takeDownload(latest, status, reply, code);
              });
    return;
  }
  endUpdate();
  if (*installed == *latest) {
    updateSummary = QStringLiteral("已是最新版");
    setUpdateStatus(QStringLiteral("当前已是正式渠道最新版本（") + *installed + QStringLiteral("）。"));
  } else {
    updateSummary = QStringLiteral("暂无新版本");
    setUpdateStatus(QStringLiteral("当前版本 ") + *installed + QStringLiteral("；正式渠道最新版本 ") + *latest +
                    QStringLiteral("。"));
  }
}

void LifecycleController::takeDownload(const QString& latest, std::int32_t status, const std::optional<CliReply>& reply,
                                       const QString& code) {
  if (status != 0 || !reply) {
    endUpdate();
    updateError(code, true);
    return;
  }
  if (jsonBool(*reply, QStringLiteral("updateAvailable")) == false) {
    endUpdate();
    updateSummary = QStringLiteral("暂无新版本");
    setUpdateStatus(QStringLiteral("正式渠道刚刚更新，请重新检查最新版本。"));
    return;
  }
  const std::optional<QString> directory = jsonString(*reply, QStringLiteral("directory"));
  if (jsonBool(*reply, QStringLiteral("downloaded")) == true && directory) {
    confirmDownloadedUpdate(*directory, jsonString(*reply, QStringLiteral("version")).value_or(latest));
    return;
  }
  endUpdate();
  updateError(kUnconfirmedState, true);
}

void LifecycleController::confirmDownloadedUpdate(const QString& directory, const QString& version) {
  if (!directory.startsWith(u'/')) {
    endUpdate();
    updateError(kUnconfirmedState, true);
    return;
  }
  // Application-modal, not a sheet: the question stands for the whole application.
  const AlertSpec question{QStringLiteral("arrow.down.circle"),
                           Palette::signal,
                           QStringLiteral("发现新版本 ") + version,
                           QStringLiteral("新版本已下载并校验。现在重启更新会短暂停止后台服务，正在运行的任务可能中断。是否立即更新？"),
                           {{QStringLiteral("立即更新"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)},
                            {QStringLiteral("稍后"), ActionButtonKind::secondary, QKeySequence(Qt::Key_Escape)}},
                           nullptr};
  const QPointer<LifecycleController> self(this);
  alert = presentApplicationModalAlert(host.mainWindow(), question, [self, directory, version](int button) {
    if (!self) return;
    if (button != 0) {
      self->endUpdate();
      self->updateSummary = QStringLiteral("更新已下载");
      self->setUpdateStatus(QStringLiteral("新版本 ") + version + QStringLiteral(" 已下载；稍后重新检查更新可再次安装。"));
      return;
    }
    self->updateSummary = QStringLiteral("更新中…");
    self->setUpdateStatus(QStringLiteral("正在重启并完成更新…"));
    self->runUpdate(QStringLiteral("install"),
                    QStringList{QStringLiteral("update"), QStringLiteral("install"), QStringLiteral("--package"), directory},
                    QStringLiteral("正在更新…"),
                    [self](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
                      if (self) self->takeInstall(status, reply, code);
                    });
  });
}

void LifecycleController::takeInstall(std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
  if (status != 0 || !reply) {
    endUpdate();
    updateError(code, true);
    return;
  }
  for (const char* key : {"activated", "active", "installed"}) {
    if (jsonBool(*reply, QString::fromLatin1(key)) == true) {
      openUpdatedApplication(*reply, false);
      return;
    }
  }
  endUpdate();
  updateError(kUnconfirmedState, true);
}

void LifecycleController::openUpdatedApplication(const QJsonObject& installReply, bool reconnectChrome) {
  updateSummary = QStringLiteral("状态待确认");
  const UpdatedApplication application = checkUpdatedApplication(installReply);
  if (application.verdict == UpdatedApplication::Verdict::pathUnconfirmed) {
    endUpdate();
    setUpdateStatus(QStringLiteral("后台已更新；新版窗口路径未确认，请从 Applications 重新打开 Halvix。"));
    return;
  }
  if (application.verdict == UpdatedApplication::Verdict::identityUnconfirmed) {
    endUpdate();
    setUpdateStatus(QStringLiteral("后台已更新；新版窗口身份未确认，请从 Applications 重新打开 Halvix。"));
    return;
  }
  setUpdateStatus(QStringLiteral("更新已完成，正在打开新版窗口…"));
  updateSummary = QStringLiteral("已更新");
  const bool started = startNewInstance(
      application.executablePath,
      reconnectChrome ? QStringList{QStringLiteral("--chrome-extension-reconnect")} : QStringList{});
  const QPointer<LifecycleController> self(this);
  QTimer::singleShot(0, this, [self, started] {
    if (!self) return;
    self->allowTermination = started;
    self->endUpdate();
    if (started) {
      self->requestTermination();
    } else {
      self->setUpdateStatus(QStringLiteral("后台已更新；新版窗口未确认打开，请从 Applications 重新打开 Halvix。"));
    }
  });
}

void LifecycleController::updateError(const QString& code, bool installing) {
  updateSummary = updateErrorSummary(installing);
  setUpdateStatus(updateErrorLine(code, installing));
}

// ---- Quit and window close -------------------------------------------------------------------------------

void LifecycleController::requestTermination() {
  if (previewOrSandbox() || allowTermination) {
    terminate();
    return;
  }
  // A quit already waits for the backend: its answer stands for this request too.
  if (quitting) return;
  quitting = true;
  setUpdateStatus(QStringLiteral("正在停止后台，完成后退出 Halvix…"));
  std::optional<pid_t> operation;
  if (const BackendProcessPtr process = host.runningOperationProcess()) operation = process->pid();
  const QPointer<LifecycleController> self(this);
  const bool started = startQuitHelper(AppBundle::main(), quitCommand(operation),
                                       [self](std::int32_t, bool succeeded) {
                                         if (self) self->quitEnded(succeeded);
                                       });
  if (started) return;
  std::fputs("Halvix could not start the background quit operation.\n", stderr);
  quitting = false;
  host.showMainWindow();
  setUpdateStatus(QStringLiteral("无法启动后台退出操作，Halvix 仍保持打开。"));
}

void LifecycleController::quitEnded(bool succeeded) {
  quitting = false;
  if (succeeded) {
    terminate();
    return;
  }
  host.showMainWindow();
  refreshBackgroundState();
  if (host.sheetAttached()) return;
  presentDialog(host.mainWindow(), QStringLiteral("exclamationmark.triangle"), Palette::bad,
                QStringLiteral("后台停止状态未确认"),
                QStringLiteral("Halvix 仍保持打开。请检查当前连接和后台状态，再尝试退出。原请求和回执会保留。"),
                QStringLiteral("好"), ActionButtonKind::primary, std::nullopt, nullptr);
}

bool LifecycleController::windowShouldClose() {
  if (previewOrSandbox()) {
    terminate();
    return true;
  }
  // The window only hides; the permission guide and its monitor stop with it.
  host.machineSettings().closePermissionGuide();
  host.machineSettings().stopPermissionMonitor();
  return true;
}

// ---- Restart and uninstall -------------------------------------------------------------------------------

void LifecycleController::confirmLifecycle(const QString& action) {
  if (host.isOperating() || host.sheetAttached()) return;
  // A check that outlived its watchdog no longer holds a restart back.
  if (checkingBackground && !backgroundCheckTimedOut) {
    setUpdateStatus(QStringLiteral("正在核对后台状态，请稍后再操作。"));
    return;
  }
  host.setOperating(true);
  const QPointer<LifecycleController> self(this);
  host.runCLI({QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("status")},
              [self, action](std::int32_t status, const std::optional<CliReply>& reply, const QString&) {
                if (!self) return;
                self->host.setOperating(false);
                const BackgroundStatusReply read = reply ? BackgroundStatusReply::read(*reply) : BackgroundStatusReply{};
                const std::int64_t requests = read.pendingRequests.value_or(0);
                const std::int64_t sessions = read.pendingAppSessions.value_or(0);
                if (status != 0 || (read.busy != true && requests + sessions <= 0)) {
                  self->performLifecycle(action, false);
                  return;
                }
                self->askToInterrupt(action, requests, sessions);
              });
}

void LifecycleController::askToInterrupt(const QString& action, std::int64_t requests, std::int64_t appSessions) {
  const InterruptionQuestion question = interruptionQuestion(requests, appSessions);
  const QPointer<LifecycleController> self(this);
  presentDialog(host.mainWindow(), QStringLiteral("exclamationmark.triangle"), Palette::bad, question.title,
                question.message, question.primary, ActionButtonKind::danger, QStringLiteral("取消"),
                [self, action](bool confirmed) {
                  if (self && confirmed) self->performLifecycle(action, true);
                });
}

void LifecycleController::performLifecycle(const QString& action, bool interrupt) {
  host.setOperating(true);
  setUpdateStatus(QStringLiteral("正在重启…"));
  QStringList arguments{QStringLiteral("app-control"), QStringLiteral("--action"), action};
  if (interrupt) arguments << QStringLiteral("--interrupt") << QStringLiteral("yes");
  const QPointer<LifecycleController> self(this);
  host.runCLI(arguments, [self, action](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
    if (self) self->takeLifecycleAnswer(action, status, reply, code);
  });
}

void LifecycleController::takeLifecycleAnswer(const QString& action, std::int32_t status,
                                              const std::optional<CliReply>& reply, const QString& code) {
  host.setOperating(false);
  if (status != 0) {
    lifecycleError(code);
    return;
  }
  if (action != u"restart" || !reply || jsonBool(*reply, QStringLiteral("restarted")) != true) {
    lifecycleError(QStringLiteral("APP_CONTROL_UNCONFIRMED"));
    return;
  }
  setUpdateStatus(QStringLiteral("后台已重新打开，正在重新打开窗口…"));
  host.setOperating(true);
  const bool started = startNewInstance(launcherExecutable(AppBundle::main().path()), {});
  const QPointer<LifecycleController> self(this);
  QTimer::singleShot(0, this, [self, started] {
    if (!self) return;
    self->allowTermination = started;
    self->host.setOperating(false);
    if (started) {
      self->requestTermination();
      return;
    }
    self->setUpdateStatus(QStringLiteral("后台已重启；窗口未确认重新打开，请手动重开窗口。"));
    self->recheckAfterReopenFailure();
  });
}

void LifecycleController::recheckAfterReopenFailure() {
  MachineSettingsArea& settings = host.machineSettings();
  host.pairing().refreshPairingAccount();
  settings.refreshMobileStatus(false);
  settings.refreshBrowserStatus();
  refreshBackgroundState();
  settings.refreshToolPrivacy();
  settings.refreshDocuments(false);
  settings.refreshDesktopPermissions();
}

void LifecycleController::uninstallConnection() {
  host.showMainWindow();
  if (host.isOperating() || host.sheetAttached() || host.pairing().pairingCodeActive()) return;
  const QPointer<LifecycleController> self(this);
  const UninstallQuestion question = uninstallQuestion();
  presentDialog(
      host.mainWindow(), QStringLiteral("trash"), Palette::bad, question.title, question.message,
      QStringLiteral("清理连接"), ActionButtonKind::danger, QStringLiteral("取消"), [self](bool confirmed) {
        if (!self || !confirmed) return;
        self->host.setOperating(true);
        self->setUpdateStatus(QStringLiteral("正在停止后台并清理本机连接…"));
        self->host.runCLI({QStringLiteral("uninstall-mac")},
                          [self](std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
                            if (self) self->takeUninstallAnswer(status, reply, code);
                          });
      });
}

void LifecycleController::takeUninstallAnswer(std::int32_t status, const std::optional<CliReply>& reply,
                                              const QString& code) {
  host.setOperating(false);
  if (status == 0 && reply && jsonBool(*reply, QStringLiteral("cleaned")) == true) {
    allowTermination = true;
    // The device binding went with the clean-up: the relay client learns it now, not at its next step, which
    // waits while 这台 Mac is out of sight and would leave the title bar saying 中继已连接.
    host.flightHomeArea().credentialsChanged();
    const QPointer<LifecycleController> self(this);
    presentDialog(host.mainWindow(), QStringLiteral("checkmark.circle"), Palette::signal, QStringLiteral("连接已清理"),
                  QStringLiteral("后台服务、设备绑定及已确认属于此安装的外部连接已清理。程序文件和历史记录仍在原安装目录中，可按需手动删除。"),
                  QStringLiteral("退出"), ActionButtonKind::primary, std::nullopt, [self](bool) {
                    if (self) self->requestTermination();
                  });
    return;
  }
  QStringList preserved;
  if (reply) {
    const QJsonValue links = reply->value(QStringLiteral("links"));
    const QJsonValue kept = links.isObject() ? links.toObject().value(QStringLiteral("preserved")) : QJsonValue();
    if (kept.isArray()) {
      for (const QJsonValue& entry : kept.toArray()) {
        if (entry.isString()) preserved << entry.toString();
      }
    }
  }
  setUpdateStatus(uninstallIncompleteLine(status, code, preserved));
}
