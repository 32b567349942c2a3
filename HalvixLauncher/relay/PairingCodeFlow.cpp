// The pairing code's life: the pairing button, the account chooser, the code request, the countdown with its
// status polls, the end of a code, and the card's open and copy buttons.
#include "relay/PairingController.h"

#include "kit/ActionButton.h"
#include "kit/FlightToast.h"
#include "kit/KitLabel.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "relay/FlightPairingView.h"
#include "relay/PairingAccountChooser.h"
#include "relay/core/PairingRules.h"
#include "shell/SettingsPage.h"

using namespace PairingRules;

void PairingController::createPairingCode() {
  if (sandbox()) return;
  if (accountState == QLatin1String(kPaired) || accountState == QLatin1String(kAccountInactive)) {
    if (dashboardUrl) host.openBrowser(*dashboardUrl);
    return;
  }
  if (accountState != QLatin1String(kUnpaired) && !authRequired) {
    refreshPairingAccount();
    return;
  }
  if (canSwitchAccount) {
    showAccountChooser();
    return;
  }
  requestPairingCode();
}

void PairingController::showAccountChooser() {
  const QPointer<PairingController> self(this);
  presentAccountChooser(host.mainWindow(), [self](AccountChoice choice) {
    if (!self) return;
    if (choice == AccountChoice::previousAccount) self->requestPairingCode();
    if (choice == AccountChoice::anotherAccount) self->prepareAnotherAccount();
  });
}

void PairingController::requestPairingCode(const std::optional<QString>& configPath) {
  creating = true;
  pairingCancelRequested = false;
  setCardStatus(QStringLiteral("正在获取配对码，请稍候…"));
  if (card) card->retry->setEnabled(false);
  setPairingButtonEnabled(false);
  QStringList arguments{QStringLiteral("pairing-code"), QStringLiteral("--json"), QStringLiteral("--ttl"), QStringLiteral("600")};
  if (configPath) arguments << QStringLiteral("--config") << *configPath;
  run(arguments, [configPath](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply,
                              const QString& code) { self.takeCodeReply(status, reply, code, configPath); });
}

void PairingController::takeCodeReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& code,
                                      const std::optional<QString>& configPath) {
  creating = false;
  setPairingButtonEnabled(!host.isOperating() && !checking);
  if (const auto parsed = readCodeReply(exitStatus, reply, sandbox())) {
    activePairingConfig = configPath;
    activePairingId = parsed->pairingId;
    activePairingCode = parsed->code;
    activePairingUrl = parsed->activateUrl;
    pairingLifetime = parsed->lifetime;
    pairingExpiresAt = now() + pairingLifetime;
    if (card) {
      card->code->setText(displayedCode(parsed->code));
      card->status->setText(QStringLiteral("等待浏览器批准。"));
      showCard();
      card->showCodeShown();
    }
    startPairingCountdown();
    if (pairingCancelRequested) endPairing(false);
    return;
  }
  if (exitStatus != 0 && code == QLatin1String("ALREADY_PAIRED")) {
    showCardNoCode(QStringLiteral("该设备仍显示为已配对。请通过顶部账号入口退出后重试，或重新检查服务状态。"));
    refreshPairingAccount();
    return;
  }
  // A reply without a usable code or id is a failed request; the runner's code tells why.
  reportPairingFailure(code);
}

void PairingController::reportPairingFailure(const QString& code) {
  showCard();
  showCardNoCode(QStringLiteral("无法获取配对码（") + code + QStringLiteral("）。请检查网络和本机配置后重试。"));
}

void PairingController::startPairingCountdown() {
  pairingTimer->stop();
  updatePairingCountdown();
  const QPointer<PairingController> self(this);
  pairingTimer->start([self] {
    if (self) self->updatePairingCountdown();
  });
  pollPairingStatus();
}

QString PairingController::pairingCountdownText() const { return countdownText(pairingExpiresAt, now()); }

void PairingController::updatePairingCountdown() {
  if (!card || !pairingExpiresAt) return;
  const double left = *pairingExpiresAt - now();
  const bool live = remainingSeconds(*pairingExpiresAt, now()) >= 1;
  card->countdown->setText(pairingCountdownText());
  card->countdown->setTextColor(live ? FlightTheme::text3 : FlightTheme::err);
  if (live)
    card->showCodeShown();
  else
    card->showNoCode();
  if (left < -kGiveUpAfterExpiry && !pairingStatusInFlight) {
    pairingTimer->stop();
    card->status->setText(QStringLiteral("配对结果未能确认，请检查网络后重新获取或在账户控制台核对。"));
    return;
  }
  ++pairingPollTick;
  if (pairingPollTick >= pollIntervalTicks(pairingPollFailures)) {
    pairingPollTick = 0;
    pollPairingStatus();
  }
}

void PairingController::pollPairingStatus() {
  if (!activePairingId || pairingStatusInFlight) return;
  pairingStatusInFlight = true;
  const QString pairingId = *activePairingId;
  QStringList arguments{QStringLiteral("pairing-status"), QStringLiteral("--code"), pairingId};
  if (activePairingConfig) arguments << QStringLiteral("--config") << *activePairingConfig;
  run(arguments, [pairingId](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply,
                             const QString&) { self.takeStatusReply(status, reply, pairingId); });
}

void PairingController::takeStatusReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& pairingId) {
  pairingStatusInFlight = false;
  if (!activePairingId || *activePairingId != pairingId || pairingCancellationInFlight) return;
  const std::optional<QString> status = replyStatus(exitStatus, reply);
  if (!status) {
    ++pairingPollFailures;
    setCardStatus(QStringLiteral("暂时无法核对配对结果，正在重试；请保持窗口打开。"));
    return;
  }
  pairingPollFailures = 0;
  if (*status == QLatin1String("APPROVED")) {
    host.showMainWindow();
    approved(activePairingConfig);
    return;
  }
  const struct {
    const char* status;
    const char* text;
  } endings[] = {{"EXPIRED", "配对码已过期，请重新获取。"},
                 {"REJECTED", "配对请求已被拒绝，可以重新获取。"},
                 {"CANCELLED", "配对已取消，可以重新获取。"}};
  for (const auto& ending : endings) {
    if (*status == QLatin1String(ending.status)) {
      finishPairingWindow();
      showCardNoCode(QString::fromUtf8(ending.text));
      return;
    }
  }
  setCardStatus(*status == QLatin1String("PENDING") ? QStringLiteral("等待浏览器批准，可随时取消配对。")
                                                    : QStringLiteral("配对状态暂不可确认，正在重试。"));
}

// An approved code, from a status poll or a cancellation that found it approved.
void PairingController::approved(std::optional<QString> configPath) {
  authRequired = false;
  finishPairingWindow();
  if (configPath) {
    activateAnotherAccount(*configPath);
    return;
  }
  startPairedBackground();
  refreshPairingAccount();
}

void PairingController::finishPairingWindow() {
  pairingTimer->stop();
  activePairingId.reset();
  activePairingCode.reset();
  activePairingUrl.reset();
  activePairingConfig.reset();
  pairingExpiresAt.reset();
  pairingPollTick = 0;
  pairingPollFailures = 0;
}

void PairingController::openPairingPage() {
  if (!activePairingUrl || !activePairingUrl->isValid()) return;
  if (host.openBrowser(*activePairingUrl)) {
    setCardStatus(QStringLiteral("已在浏览器打开激活页。请由你本人输入这个六位码。"));
  } else {
    setCardStatus(QStringLiteral("无法打开浏览器。请手动访问 ") + activationAddressText() + QStringLiteral("。"));
  }
}

void PairingController::copyPairingCode() {
  std::optional<QString> text = pairingPreview() ? std::optional<QString>(QStringLiteral("000000")) : activePairingCode;
  if (!text) return;
  if (seams.copyText(*text)) {
    if (card) card->toast->show(QStringLiteral("配对码已复制"));
  } else {
    setCardStatus(QStringLiteral("无法复制配对码，请手动输入。"));
  }
}
