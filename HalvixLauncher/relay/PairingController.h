#pragma once
// The pairing area of the launcher: the account state the backend reports and every place that mirrors it
// (machine page pairing row, title-bar account button, sidebar account, flight home label, pairing card), the
// pairing code's life (request, countdown, status polls), its cancellation and retry, pairing another account,
// the start after approval and logout. Backend calls go through the host's runCLI only; replies that arrive
// after a pairing change (epoch, code id, cancellation in flight) are dropped. Main thread only.
#include "relay/FlightPairingView.h"
#include "relay/core/PairingTicker.h"
#include "shell/LauncherAreas.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include <QMenu>

// What the pairing flow takes from outside; the running launcher uses the real ones, tests their own.
struct PairingSeams {
  // "Now" and the 1 s countdown timer.
  PairingTime time = PairingTime::system();
  // Puts plain text on the clipboard; false when it was refused. Default: the application's clipboard.
  std::function<bool(const QString&)> copyText;
};

class PairingController : public QObject, public PairingArea {
  Q_OBJECT

 public:
  using Seams = PairingSeams;

  explicit PairingController(LauncherHost& host, Seams seams = {});
  ~PairingController() override;

  // PairingArea.
  QWidget* makePairingView(QWidget* parent) override;
  void showPairingPreview(const QString& code, const QString& countdown, const QString& status) override;
  void adoptCoordinator() override;
  void refreshPairingAccount() override;
  void requirePairing(const QString& reason) override;
  QString pairingAccountState() const override { return accountState; }
  void showPairingAccountMenu() override;
  void createPairingCode() override;
  void logoutAccount() override;
  bool creatingPairing() const override { return creating; }
  bool checkingPairingAccount() const override { return checking; }
  std::optional<QUrl> pairingDashboardUrl() const override { return dashboardUrl; }
  bool pairingCodeActive() const override { return activePairingId.has_value(); }
  bool pairingAuthRequired() const override { return authRequired; }
  std::optional<QString> activeCodeId() const override { return activePairingId; }
  void endPairingAuthRequired() override;

  // The code flow.
  void requestPairingCode(const std::optional<QString>& configPath = std::nullopt);
  void reportPairingFailure(const QString& code);
  void startPairingCountdown();
  void updatePairingCountdown();
  QString pairingCountdownText() const;
  void pollPairingStatus();
  void finishPairingWindow();
  void openPairingPage();
  void copyPairingCode();
  // Another account, the start after approval.
  void prepareAnotherAccount();
  void activateAnotherAccount(const QString& configPath);
  void startPairedBackground();
  // Cancellation and retry.
  void endPairing(bool restart);
  void cancelPairingFromWindow() { endPairing(false); }
  void retryPairing();

  FlightPairingView* pairingView() const { return card; }
  // The title-bar account menu while it is shown.
  QMenu* accountMenu() const { return menu; }
  bool pairingTimerRunning() const { return pairingTimer && pairingTimer->running(); }

  // State (read by tests; written only by the flows).
  QString accountState = QStringLiteral("checking");
  bool canSwitchAccount = false;
  bool checking = false;
  bool creating = false;
  bool authRequired = false;
  bool pairingCancelRequested = false;
  bool pairingCancellationInFlight = false;
  qint64 pairingMutationEpoch = 0;
  std::optional<QUrl> dashboardUrl;
  std::optional<QString> activePairingConfig;
  std::optional<QString> activePairingId;
  std::optional<QString> activePairingCode;
  std::optional<QUrl> activePairingUrl;
  std::optional<double> pairingExpiresAt;
  double pairingLifetime = 600;
  bool pairingStatusInFlight = false;
  int pairingPollTick = 0;
  int pairingPollFailures = 0;
  // The account button's title as the backend gave it (shown as plain text).
  QString accountButtonTitle = QStringLiteral("账号待确认");

 private:
  void takeAccountReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& code, qint64 epoch);
  void applyAccountState(const QString& state);
  void showPairedAccount(const QString& label);
  void showUnpairedCard();
  void takeCodeReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& code,
                     const std::optional<QString>& configPath);
  void takeStatusReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& pairingId);
  // Takes the configuration by value: its callers pass activePairingConfig, which ending the code's window clears.
  void approved(std::optional<QString> configPath);
  void concludeCancellation(const std::optional<QString>& status, const QString& pairingId, bool restart);
  void showAccountChooser();
  void logoutConfirmed();
  void resetRelayClient();
  void setAccountButton(const QString& title, bool visible);
  void setSidebarAccount(std::optional<bool> paired, std::optional<QString> label);
  void setPairingButtonEnabled(bool enabled);
  void setAccountLinkEnabled(bool enabled);
  void setStatusLine(const QString& text);
  // Card writes; nothing without a card.
  void showCard();
  void setCardStatus(const QString& text);
  void showCardNoCode(const QString& status);
  bool sandbox() const;
  bool pairingPreview() const;
  // Runs a backend command whose completion is dropped once this controller is gone.
  void run(const QStringList& arguments, std::function<void(PairingController&, std::int32_t,
                                                            const std::optional<QJsonObject>&, const QString&)> done);
  double now() const { return seams.time.now(); }

  LauncherHost& host;
  Seams seams;
  QPointer<FlightPairingView> card;
  QPointer<QMenu> menu;
  std::unique_ptr<PairingTicker> pairingTimer;
};
