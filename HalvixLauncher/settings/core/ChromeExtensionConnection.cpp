#include "settings/core/ChromeExtensionConnection.h"

#include <QPointer>

namespace {

QStringList chromeAction(const char* action) {
  return {QStringLiteral("chrome-extension"), QStringLiteral("--action"), QString::fromLatin1(action)};
}

}  // namespace

ChromeExtensionConnection::ChromeExtensionConnection(CheckScheduler& scheduler, ChromeConnectionHooks hooks)
    : scheduler(scheduler), hooks(std::move(hooks)) {}

ChromeExtensionConnection::~ChromeExtensionConnection() {
  if (statusTimer) scheduler.cancel(*statusTimer);
  if (installTimer) scheduler.cancel(*installTimer);
}

ChromeExtensionView ChromeExtensionConnection::view() const {
  ChromeExtensionView v;
  v.prepared = chromeExtensionPrepared;
  v.connected = chromeExtensionConnected;
  v.enabled = chromeExtensionEnabled;
  v.preparing = preparingChromeExtension;
  v.checking = checkingChromeExtension;
  v.checkingCompatibility = checkingChromeCompatibility;
  v.waiting = waiting();
  return v;
}

void ChromeExtensionConnection::prepareChromeExtensionHost() {
  if (preparingChromeExtension) return;
  ++chromeExtensionEpoch;
  preparingChromeExtension = true;
  hooks.showChromeExtensionStatus();
  hooks.run(chromeAction("register"), [self = QPointer(this)](std::int32_t status, const std::optional<CliReply>&,
                                                               const QString&) {
    if (!self) return;
    self->preparingChromeExtension = false;
    self->chromeExtensionPrepared = status == 0;
    if (status == 0) self->refreshChromeExtensionStatus();
    self->hooks.showChromeExtensionStatus();
  });
}

void ChromeExtensionConnection::refreshChromeExtensionStatus() {
  if (chromeExtensionPrepared != true) return;
  if (checkingChromeExtension || preparingChromeExtension) {
    chromeExtensionRefreshPending = true;
    return;
  }
  checkingChromeExtension = true;
  chromeExtensionRefreshPending = false;
  const int epoch = chromeExtensionEpoch;
  hooks.showChromeExtensionStatus();
  hooks.run(chromeAction("status"), [self = QPointer(this), epoch](std::int32_t status,
                                                                    const std::optional<CliReply>& reply,
                                                                    const QString&) {
    if (!self) return;
    self->checkingChromeExtension = false;
    if (epoch != self->chromeExtensionEpoch || self->chromeExtensionRefreshPending) {
      // A registration or another request came in meanwhile: this reply is stale.
      self->chromeExtensionRefreshPending = false;
      self->refreshChromeExtensionStatus();
      return;
    }
    self->applyStatus(status, reply);
  });
}

void ChromeExtensionConnection::applyStatus(std::int32_t status, const std::optional<CliReply>& reply) {
  if (status != 0 || !reply) {
    chromeExtensionConnected = chromeExtensionEnabled = std::nullopt;
  } else {
    chromeExtensionConnected = reply::triState(*reply, QStringLiteral("connected"));
    chromeExtensionEnabled = reply::triState(*reply, QStringLiteral("enabled"));
  }
  if (waiting() && chromeExtensionConnected == true) {
    finishChromeExtensionConnection(true);
  } else {
    chromeExtensionFeedback =
        chromeFeedbackAfterStatus(chromeExtensionConnected, chromeExtensionEnabled, chromeExtensionFeedback);
  }
  hooks.showChromeExtensionStatus();
  hooks.showBrowserStatus();
}

void ChromeExtensionConnection::startChromeExtensionStatusMonitoring() {
  if (statusTimer) return;
  statusTimer = scheduler.every(kMonitorInterval, [self = QPointer(this)] {
    if (self) self->monitorTick();
  });
}

void ChromeExtensionConnection::monitorTick() {
  if (!hooks.pageVisible() || chromeExtensionPrepared != true || hooks.isOperating() || preparingChromeExtension ||
      checkingChromeExtension)
    return;
  refreshChromeExtensionStatus();
}

void ChromeExtensionConnection::waitForChromeExtensionConnection() {
  hooks.dropInstallGuide();
  stopInstallTimer();
  chromeExtensionConnected = chromeExtensionEnabled = std::nullopt;
  chromeExtensionInstallDeadline = hooks.now() + kWaitSeconds;
  hooks.clearBrowserFeedback();
  chromeExtensionFeedback = chrome_texts::waiting;
  installTimer = scheduler.every(kPollInterval, [self = QPointer(this)] {
    if (self) self->installTick();
  });
  if (chromeExtensionPrepared == true) {
    refreshChromeExtensionStatus();
  } else {
    prepareChromeExtensionHost();
  }
  hooks.showBrowserStatus();
}

void ChromeExtensionConnection::installTick() {
  if (chromeExtensionInstallDeadline && hooks.now() >= *chromeExtensionInstallDeadline) {
    finishChromeExtensionConnection(false);
  } else if (chromeExtensionPrepared != false || preparingChromeExtension) {
    if (!checkingChromeExtension && !preparingChromeExtension) refreshChromeExtensionStatus();
  } else {
    // The registration failed and none runs: nothing will connect.
    finishChromeExtensionConnection(false);
  }
}

void ChromeExtensionConnection::stopInstallTimer() {
  if (installTimer) scheduler.cancel(*installTimer);
  installTimer.reset();
}

void ChromeExtensionConnection::finishChromeExtensionConnection(bool connected) {
  stopInstallTimer();
  chromeExtensionInstallDeadline.reset();
  chromeExtensionFeedback = chromeWaitEndText(connected, chromeExtensionEnabled);
  hooks.showBrowserStatus();
}

void ChromeExtensionConnection::ensureChromeExtensionCompatibility() {
  if (checkingChromeCompatibility || hooks.isOperating()) return;
  hooks.dropInstallGuide();
  // The deadline stays: only the poll stops, without a closing message.
  stopInstallTimer();
  checkingChromeCompatibility = true;
  hooks.clearBrowserFeedback();
  chromeExtensionFeedback = chrome_texts::checkingComponent;
  hooks.setOperating(true);
  hooks.showBrowserStatus();
  hooks.run(chromeAction("ensure-compatible"), [self = QPointer(this)](std::int32_t status,
                                                                        const std::optional<CliReply>& reply,
                                                                        const QString& code) {
    if (self) self->compatibilityAnswered(status, reply, code);
  });
}

void ChromeExtensionConnection::compatibilityAnswered(std::int32_t status, const std::optional<CliReply>& reply,
                                                      const QString& code) {
  checkingChromeCompatibility = false;
  if (status != 0 || !reply) {
    hooks.setOperating(false);
    chromeExtensionConnected = false;
    chromeExtensionFeedback = compatibilityFailureText(code);
    hooks.showBrowserStatus();
    return;
  }
  if (reply::isTrue(*reply, QStringLiteral("updated"))) {
    // The update flow owns the busy state from here and relaunches with a wait of its own.
    chromeExtensionFeedback = chrome_texts::updated;
    hooks.openUpdatedApplication(*reply);
    return;
  }
  hooks.setOperating(false);
  if (reply::isTrue(*reply, QStringLiteral("compatible"))) {
    waitForChromeExtensionConnection();
    return;
  }
  chromeExtensionFeedback = chrome_texts::unconfirmed;
  hooks.showBrowserStatus();
}
