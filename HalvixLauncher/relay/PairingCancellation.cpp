// Cancelling a code asks the backend to cancel it, then confirms what happened to it before letting go: a
// code approved meanwhile is treated as approved. The retry button cancels and starts over, re-checks the
// relay credential, or re-checks the account.
#include "relay/PairingController.h"

#include "kit/KitLabel.h"
#include "relay/FlightPairingView.h"
#include "relay/core/PairingRules.h"

using namespace PairingRules;

void PairingController::endPairing(bool restart) {
  if (pairingCancellationInFlight) return;
  if (creating) {
    pairingCancelRequested = true;
    setCardStatus(QStringLiteral("正在等待配对请求结束，然后取消。"));
    return;
  }
  if (!activePairingId) {
    showCardNoCode(QStringLiteral("已取消配对，可重新获取。"));
    if (restart) retryPairing();
    return;
  }
  pairingCancellationInFlight = true;
  pairingTimer->stop();
  if (card) card->showCancelling();
  setCardStatus(QStringLiteral("正在确认取消结果…"));
  const QString pairingId = *activePairingId;
  QStringList tail{QStringLiteral("--code"), pairingId};
  if (activePairingConfig) tail << QStringLiteral("--config") << *activePairingConfig;
  run(QStringList{QStringLiteral("pairing-cancel")} + tail,
      [pairingId, tail, restart](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply,
                                 const QString&) {
        if (const auto cancelled = replyStatus(status, reply)) {
          self.concludeCancellation(cancelled, pairingId, restart);
          return;
        }
        // The cancel may have gone through without saying so: ask the code's state instead.
        self.run(QStringList{QStringLiteral("pairing-status")} + tail,
                 [pairingId, restart](PairingController& self, std::int32_t status,
                                      const std::optional<QJsonObject>& reply, const QString&) {
                   self.concludeCancellation(replyStatus(status, reply), pairingId, restart);
                 });
      });
}

void PairingController::concludeCancellation(const std::optional<QString>& status, const QString& pairingId, bool restart) {
  pairingCancellationInFlight = false;
  if (!activePairingId || *activePairingId != pairingId) return;
  switch (cancelOutcome(status)) {
    case CancelOutcome::approved:
      approved(activePairingConfig);
      return;
    case CancelOutcome::gone:
      finishPairingWindow();
      if (card) {
        card->code->setText(FlightPairingView::kNoCode);
        card->countdown->setText(QString());
      }
      showCardNoCode(QStringLiteral("配对已取消，可以重新获取。"));
      if (restart) retryPairing();
      return;
    case CancelOutcome::unknown:
      setCardStatus(QStringLiteral("无法确认取消结果，请检查网络后重试；若已批准，请在账户控制台核对。"));
      if (card) card->retry->setEnabled(true);
      return;
  }
}

void PairingController::retryPairing() {
  if (creating || checking || pairingCancellationInFlight) return;
  if (activePairingId) {
    endPairing(true);
    return;
  }
  if (authRequired && accountState == QLatin1String(kPaired)) {
    setCardStatus(QStringLiteral("正在重新检查实时服务…"));
    resetRelayClient();
    refreshPairingAccount();
    return;
  }
  if (accountState == QLatin1String(kUnpaired) || authRequired) {
    createPairingCode();
    return;
  }
  setCardStatus(QStringLiteral("正在重新检查设备配对状态…"));
  refreshPairingAccount();
}
