// Around the code flow: pairing another account, the background start after an approval, and logout from the
// title-bar account menu. Each long step runs under the launcher's busy state and ends with an account check.
#include "relay/PairingController.h"

#include "kit/Dialog.h"
#include "kit/core/LiteralText.h"
#include "kit/core/Palette.h"
#include "relay/FlightPairingView.h"
#include "relay/core/PairingRules.h"
#include "relay/core/JsonMembers.h"
#include "shell/ShellStatusViews.h"

#include <QAbstractButton>
#include <QMenu>

using namespace PairingRules;

void PairingController::prepareAnotherAccount() {
  pairingCancelRequested = false;
  creating = true;
  setCardStatus(QStringLiteral("正在准备新的账号连接…"));
  if (card) card->retry->setEnabled(false);
  setPairingButtonEnabled(false);
  run({QStringLiteral("account-prepare")}, [](PairingController& self, std::int32_t status,
                                              const std::optional<QJsonObject>& reply, const QString& code) {
    self.creating = false;
    self.setPairingButtonEnabled(!self.host.isOperating() && !self.checking);
    if (self.pairingCancelRequested) {
      self.showCardNoCode(QStringLiteral("已取消配对，可以重新获取。"));
      return;
    }
    const bool answered = status == 0 && reply && !reply->isEmpty();
    const auto configPath = answered ? relay_json::text(*reply, "configPath") : std::nullopt;
    // The path goes back to halvix-cli as one argument, so an empty one or an option is no path.
    if (!configPath || !usableArgument(*configPath)) {
      self.reportPairingFailure(code);
      return;
    }
    if (relay_json::text(*reply, "status") == QLatin1String(kPaired))
      self.activateAnotherAccount(*configPath);
    else
      self.requestPairingCode(*configPath);
  });
}

void PairingController::activateAnotherAccount(const QString& configPath) {
  ++pairingMutationEpoch;
  host.setOperating(true);
  setStatusLine(QStringLiteral("配对已确认，正在启动新的账号连接…"));
  run({QStringLiteral("account-activate"), QStringLiteral("--config"), configPath},
      [](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code) {
        self.host.setOperating(false);
        self.refreshPairingAccount();
        self.host.lifecycle().refreshBackgroundState();
        const bool answered = status == 0 && reply && !reply->isEmpty();
        if (answered && isTrue(reply, "activated")) {
          self.host.machineSettings().prepareChromeExtensionHost();
          self.setStatusLine(isTrue(reply, "backgroundReady") ? QStringLiteral("新账号已连接，后台已启动。")
                                                              : QStringLiteral("新账号已配对，后台启动状态尚未确认，请检查当前连接。"));
          return;
        }
        self.setStatusLine(QStringLiteral("新账号已配对，但后台未确认启动（") + code + QStringLiteral("）；请检查连接状态。"));
      });
}

void PairingController::startPairedBackground() {
  ++pairingMutationEpoch;
  host.setOperating(true);
  setStatusLine(QStringLiteral("配对已确认，正在检查后台…"));
  run({QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("status")},
      [](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply, const QString&) {
        const auto settle = [&self](bool refreshBackground) {
          self.host.setOperating(false);
          self.refreshPairingAccount();
          if (refreshBackground) self.host.lifecycle().refreshBackgroundState();
        };
        if (status != 0) {
          settle(false);
          self.setStatusLine(QStringLiteral("配对已确认，后台状态暂未确认。"));
          return;
        }
        const bool answered = reply && !reply->isEmpty();
        if (answered && isTrue(reply, "running")) {
          settle(true);
          self.host.machineSettings().prepareChromeExtensionHost();
          self.setStatusLine(QStringLiteral("账号已配对，后台正在运行。"));
          return;
        }
        if (answered && isTrue(reply, "canStart")) {
          self.run({QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("restart")},
                   [](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply,
                      const QString& code) {
                     self.host.setOperating(false);
                     self.refreshPairingAccount();
                     self.host.lifecycle().refreshBackgroundState();
                     if (status == 0 && reply && !reply->isEmpty() && isTrue(reply, "restarted")) {
                       self.host.machineSettings().prepareChromeExtensionHost();
                       self.setStatusLine(QStringLiteral("账号已配对，后台已启动。"));
                     } else {
                       self.setStatusLine(QStringLiteral("配对已确认，后台启动状态尚未确认（") + code + QStringLiteral("）。"));
                     }
                   });
          return;
        }
        settle(true);
        self.setStatusLine(QStringLiteral("配对已确认，后台尚不能安全启动；请检查原操作状态。"));
      });
}

void PairingController::showPairingAccountMenu() {
  QAbstractButton* button = host.statusViews().pairingAccountButton;
  if (!button) return;
  delete menu;
  menu = new QMenu(button);
  QAction* title = menu->addAction(menuTitle(accountState == QLatin1String(kLogoutPending) ? QStringLiteral("退出未确认")
                                                                                          : accountButtonTitle));
  title->setEnabled(false);
  QAction* logout = menu->addAction(QStringLiteral("退出本账号…"));
  connect(logout, &QAction::triggered, this, &PairingController::logoutAccount);
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void PairingController::logoutAccount() {
  if (host.isOperating() || host.sheetAttached() || activePairingId) return;
  const QPointer<PairingController> self(this);
  presentDialog(host.mainWindow(), QStringLiteral("rectangle.portrait.and.arrow.right"), Palette::bad,
                QStringLiteral("退出本账号？"),
                QStringLiteral("将停止这台 Mac 的当前后台连接，并解除与当前账号的配对。重新登录需要再次配对；原账号重新配对不会重复占用设"
                               "备名额，解绑不会释放已用名额。进行中的任务可能中断，原请求和回执会保留。"),
                QStringLiteral("退出本账号"), ActionButtonKind::danger, QStringLiteral("取消"), [self](bool confirmed) {
                  if (self && confirmed) self->logoutConfirmed();
                });
}

void PairingController::logoutConfirmed() {
  ++pairingMutationEpoch;
  host.setOperating(true);
  setStatusLine(QStringLiteral("正在停止后台并解除账号连接…"));
  run({QStringLiteral("app-control"), QStringLiteral("--action"), QStringLiteral("logout")},
      [](PairingController& self, std::int32_t status, const std::optional<QJsonObject>& reply, const QString& code) {
        self.host.setOperating(false);
        self.refreshPairingAccount();
        self.host.lifecycle().refreshBackgroundState();
        if (status == 0 && isTrue(reply, "loggedOut")) {
          // The backend took the device credential away: the relay client learns it now, not only at its next
          // step, which waits while 这台 Mac is out of sight and would leave the title bar saying 中继已连接.
          self.resetRelayClient();
          self.setStatusLine(QStringLiteral("已退出账号并解除本机连接。重新使用时请先配对。"));
        } else if (code == QLatin1String("ACCOUNT_LOGOUT_UNAVAILABLE")) {
          self.setStatusLine(QStringLiteral("账号服务暂不支持客户端退出；后台没有停止，请稍后更新服务。"));
        } else {
          self.setStatusLine(QStringLiteral("未能确认账号退出（") + code + QStringLiteral("）。请检查连接和后台状态，再重试同一操作。"));
        }
      });
}
