#include "relay/PairingController.h"

#include "kit/ActionButton.h"
#include "kit/LinkButton.h"
#include "kit/PlainToolTip.h"
#include "kit/WrappingLabel.h"
#include "kit/KitLabel.h"
#include "relay/FlightPairingView.h"
#include "relay/PairingCoordinator.h"
#include "relay/core/PairingRules.h"
#include "shell/FlightSidebarView.h"
#include "shell/SettingsPage.h"
#include "shell/ShellStatusViews.h"
#include "shell/core/LaunchFlavour.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

using namespace PairingRules;

namespace {

bool copyToClipboard(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->clear();
  clipboard->setText(text);
  return clipboard->text() == text;
}

}  // namespace

PairingController::PairingController(LauncherHost& launcherHost, Seams givenSeams)
    : host(launcherHost), seams(std::move(givenSeams)) {
  if (!seams.time.now || !seams.time.makeTicker) seams.time = PairingTime::system();
  if (!seams.copyText) seams.copyText = copyToClipboard;
  pairingTimer = seams.time.makeTicker();
}

PairingController::~PairingController() {
  if (pairingTimer) pairingTimer->stop();
  delete menu;
}

QWidget* PairingController::makePairingView(QWidget* parent) {
  card = new FlightPairingView(parent);
  connect(card->open, &QAbstractButton::clicked, this, &PairingController::openPairingPage);
  connect(card->copy, &QAbstractButton::clicked, this, &PairingController::copyPairingCode);
  connect(card->retry, &QAbstractButton::clicked, this, &PairingController::retryPairing);
  connect(card->cancel, &QAbstractButton::clicked, this, &PairingController::cancelPairingFromWindow);
  // Until the first answer decides, the card covers the pages (the sandbox's preview shows it itself).
  card->setVisible(!sandbox());
  return card;
}

void PairingController::showPairingPreview(const QString& code, const QString& countdown, const QString& status) {
  if (card) card->showPreview(code, countdown, status);
}

void PairingController::adoptCoordinator() { PairingCoordinator::shared().owner = this; }

bool PairingController::sandbox() const { return host.flavour().sandboxClient; }

bool PairingController::pairingPreview() const { return host.flavour().pairingPreview(); }

void PairingController::run(const QStringList& arguments,
                            std::function<void(PairingController&, std::int32_t, const std::optional<QJsonObject>&,
                                               const QString&)> done) {
  const QPointer<PairingController> self(this);
  host.runCLI(arguments, [self, done = std::move(done)](std::int32_t status, const std::optional<CliReply>& reply,
                                                        const QString& code) {
    if (self) done(*self, status, reply, code);
  });
}

// ---- The account check ------------------------------------------------------------------------------------

void PairingController::refreshPairingAccount() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->pairingButton || checking || creating || activePairingId) return;
  checking = true;
  const qint64 epoch = pairingMutationEpoch;
  setPairingButtonEnabled(false);
  setAccountLinkEnabled(false);
  run({QStringLiteral("pairing-account")},
      [epoch](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code) {
        self.takeAccountReply(status, reply, code, epoch);
      });
}

void PairingController::takeAccountReply(int exitStatus, const std::optional<QJsonObject>& reply, const QString& code,
                                         qint64 epoch) {
  checking = false;
  if (epoch != pairingMutationEpoch) {
    refreshPairingAccount();
    return;
  }
  if (activePairingId || creating) return;
  const AccountReading reading = readAccountReply(exitStatus, reply, code, sandbox());
  accountState = reading.state;
  setAccountButton(reading.state == QLatin1String(kLogoutPending) ? QStringLiteral("退出未确认") : accountButtonTitle,
                   reading.state == QLatin1String(kPaired) || reading.state == QLatin1String(kLogoutPending));
  canSwitchAccount = reading.canSwitchAccount;
  dashboardUrl = reading.dashboardUrl;
  if (const SettingsPageControls* page = host.settingsPage()) {
    if (page->pairingButton) page->pairingButton->setVisible(accountState != QLatin1String(kPaired));
    if (page->pairingAccountLink) page->pairingAccountLink->setVisible(accountState == QLatin1String(kPaired));
  }
  applyAccountState(accountState);
  if (reading.state == QLatin1String(kPaired)) showPairedAccount(reading.accountLabel);
  if (!sandbox() && accountState != QLatin1String(kPaired) && accountState != QLatin1String(kUnpaired)) {
    showCard();
    if (card) card->showNoCode();
    setCardStatus(accountState == QLatin1String(kAccountInactive) ? QStringLiteral("账号当前不可用，请在控制台检查后重试。")
                  : accountState == QLatin1String(kLogoutPending)
                      ? QStringLiteral("退出结果尚未确认，请通过顶部账号入口重试退出。")
                      : QStringLiteral("无法确认设备配对状态，请检查网络或服务后重试。"));
  }
  setPairingButtonEnabled(!host.isOperating() && !creating);
  host.machineSettings().showMobileStatus();
}

void PairingController::applyAccountState(const QString& state) {
  struct Row {
    QString button, detail;
  };
  Row row{QStringLiteral("重新检查"), QStringLiteral("无法确认配对状态，请检查网络或服务后重试。")};
  std::optional<bool> paired;
  if (state == QLatin1String(kUnpaired)) {
    row = {QStringLiteral("生成配对码"), QStringLiteral("尚未配对。把这台电脑连接到你的账户。")};
    paired = false;
  } else if (state == QLatin1String(kPaired)) {
    row = {QString(), QStringLiteral("已配对 ·")};
    paired = true;
  } else if (state == QLatin1String(kAccountInactive)) {
    row = {QStringLiteral("打开控制台"), QStringLiteral("账户当前不可用，请前往控制台检查。")};
  } else if (state == QLatin1String(kLogoutPending)) {
    row = {QStringLiteral("重新检查"), QStringLiteral("上次账号退出尚未确认，请点击“退出本账号”核对。")};
  }
  if (const SettingsPageControls* page = host.settingsPage()) {
    if (page->pairingButton && !row.button.isEmpty()) page->pairingButton->setLabel(row.button);
    if (page->pairingDetail) {
      page->pairingDetail->setText(row.detail);
      // Paired, the short detail ("已配对 ·") stands whole before the account link, which elides a long name; the
      // other details wrap as the header narrows.
      page->pairingDetail->setMinimumWidth(paired == true ? page->pairingDetail->sizeHint().width() : 0);
    }
  }
  // The paired account's label reaches the sidebar with the paired handling.
  if (paired != true) setSidebarAccount(paired, std::nullopt);
  if (state == QLatin1String(kUnpaired)) showUnpairedCard();
}

void PairingController::showUnpairedCard() {
  if (sandbox() || !card) return;
  const bool requestByItself = card->isVisible() && card->status->text() == FlightPairingView::kChecking;
  showCard();
  card->showNoCode();
  setCardStatus(canSwitchAccount ? QStringLiteral("请选择要连接的账号，然后在浏览器中批准。")
                                 : QStringLiteral("尚未配对，请获取配对码。"));
  if (requestByItself && !canSwitchAccount) requestPairingCode();
}

void PairingController::showPairedAccount(const QString& label) {
  if (const SettingsPageControls* page = host.settingsPage(); page && page->pairingAccountLink) {
    page->pairingAccountLink->setText(plainButtonTitle(label));
    page->pairingAccountLink->setAccessibleName(label);
    page->pairingAccountLink->updateGeometry();
  }
  accountButtonTitle = label;
  setAccountButton(label, true);
  setSidebarAccount(true, label.trimmed());
  host.flightHomeArea().setAccountLabel(label);

  const bool cardWasVisible = card && card->isVisible();
  if (authRequired) {
    setCardStatus(QStringLiteral("账户已配对，但实时服务拒绝了设备凭据。请重新检查连接。"));
    if (card) card->showNoCode();
  } else if (!pairingPreview()) {
    if (card) card->hide();
    if (cardWasVisible) resetRelayClient();
  }
  setAccountLinkEnabled(!host.isOperating() && dashboardUrl.has_value());
}

void PairingController::resetRelayClient() { host.flightHomeArea().credentialsChanged(); }

void PairingController::requirePairing(const QString& reason) {
  if (sandbox() || host.flavour().topologyPreview) return;
  host.showMainWindow();
  host.openDevice();
  authRequired = true;
  ++pairingMutationEpoch;
  setSidebarAccount(std::nullopt, std::nullopt);
  showCard();
  setCardStatus(reason);
  if (!activePairingId && card) card->showNoCode();
  refreshPairingAccount();
}

void PairingController::endPairingAuthRequired() {
  authRequired = false;
  if (card) card->hide();
}

// ---- Views --------------------------------------------------------------------------------------------------

void PairingController::setAccountButton(const QString& title, bool visible) {
  QAbstractButton* button = host.statusViews().pairingAccountButton;
  if (!button) return;
  button->setText(plainButtonTitle(title));
  setPlainToolTip(button, title);
  button->setAccessibleName(title);
  button->setVisible(visible);
}

void PairingController::setSidebarAccount(std::optional<bool> paired, std::optional<QString> label) {
  FlightSidebarView* sidebar = host.sidebarView();
  if (!sidebar) return;
  sidebar->paired = paired;
  sidebar->accountLabel = std::move(label);
  sidebar->updateAccount();
}

void PairingController::setPairingButtonEnabled(bool enabled) {
  if (const SettingsPageControls* page = host.settingsPage(); page && page->pairingButton)
    page->pairingButton->setEnabled(enabled);
}

void PairingController::setAccountLinkEnabled(bool enabled) {
  if (const SettingsPageControls* page = host.settingsPage(); page && page->pairingAccountLink)
    page->pairingAccountLink->setEnabled(enabled);
}

void PairingController::setStatusLine(const QString& text) { setSettingsStatusLine(host.settingsPage(), text, false); }

void PairingController::showCard() {
  if (!card) return;
  card->show();
  card->raise();
}

void PairingController::setCardStatus(const QString& text) {
  if (card) card->status->setText(text);
}

void PairingController::showCardNoCode(const QString& status) {
  if (!card) return;
  card->showNoCode();
  card->status->setText(status);
}
