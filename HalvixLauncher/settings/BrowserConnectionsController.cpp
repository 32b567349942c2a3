#include "settings/BrowserConnectionsController.h"

#include "kit/ActionButton.h"
#include "kit/BrowserConnectionRow.h"
#include "kit/Dialog.h"
#include "kit/KitFont.h"
#include "kit/PermissionRow.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "settings/PermissionsController.h"
#include "shell/LauncherHost.h"
#include "shell/SettingsPage.h"

#include "platform/platform.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kAuthorizationAccessoryHeight = 78;
}  // namespace

BrowserSeams BrowserSeams::standard() {
  BrowserSeams seams;
  seams.scheduler = CheckScheduler::standard();
  seams.now = [] {
    static QElapsedTimer clock = [] {
      QElapsedTimer started;
      started.start();
      return started;
    }();
    return clock.elapsed() / 1000.0;
  };
  seams.applicationFolders = [] { return QStringList{QStringLiteral("/Applications"), QDir::homePath() + "/Applications"}; };
  seams.runningChrome = []() -> std::optional<QString> {
    auto& workspace = plat::current().workspace();
    const auto pids = workspace.running_applications("com.google.Chrome");
    if (pids.empty()) return std::nullopt;
    const auto path = workspace.bundle_path(pids.front());
    if (!path) return std::nullopt;
    return QString::fromStdString(*path);
  };
  seams.openUrlWith = [](const QString& url, const QString& application) {
    return plat::current().workspace().open_url_with_application(url.toStdString(), application.toStdString());
  };
  seams.guide = InstallGuideSeams::standard();
  return seams;
}

BrowserConnectionsController::BrowserConnectionsController(LauncherHost& host, PermissionsController& permissions,
                                                           BrowserSeams& seams,
                                                           std::function<std::optional<QString>()> chromeFeedback,
                                                           std::function<void()> showChromeRow)
    : host(host),
      permissions(permissions),
      seams(seams),
      chromeFeedback(std::move(chromeFeedback)),
      showChromeRow(std::move(showChromeRow)) {}

BrowserConnectionsController::~BrowserConnectionsController() {
  if (statusWatchdog) seams.scheduler->cancel(*statusWatchdog);
  if (changeWatchdog) seams.scheduler->cancel(*changeWatchdog);
}

// ---- Status -----------------------------------------------------------------------------------------------------

void BrowserConnectionsController::refreshBrowserStatus() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->chromeConnectionButton || checkingBrowserStatus || preparingBrowser || host.isOperating()) return;
  checkingBrowserStatus = true;
  browserStatusTimedOut = false;
  showBrowserStatus();
  statusWatchdog = seams.scheduler->after(kWatchdogSeconds, [self = QPointer(this)] {
    if (!self) return;
    self->statusWatchdog.reset();
    if (!self->checkingBrowserStatus) return;
    self->browserStatusTimedOut = true;
    self->showBrowserStatus();
  });
  host.runCLI({"browser-connection", "--action", "status"},
              [self = QPointer(this)](std::int32_t status, const std::optional<CliReply>& reply, const QString&) {
                if (!self) return;
                if (self->statusWatchdog) self->seams.scheduler->cancel(*self->statusWatchdog);
                self->statusWatchdog.reset();
                self->checkingBrowserStatus = self->browserStatusTimedOut = false;
                self->browserConnectionStatus = status == 0 ? reply : std::nullopt;
                self->showBrowserStatus();
              });
}

void BrowserConnectionsController::showBrowserStatus() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->chromeConnectionButton || !page->edgeConnectionButton || !page->browserStatusHint) return;
  EdgeRowInputs inputs;
  inputs.entry = browserEntry(browserConnectionStatus, QStringLiteral("edge"));
  inputs.preparingBrowser = preparingBrowser;
  inputs.preparationTimedOut = browserPreparationTimedOut;
  inputs.checking = checkingBrowserStatus;
  inputs.statusTimedOut = browserStatusTimedOut;
  inputs.operating = host.isOperating();
  const EdgeRowLook look = edgeRowLook(inputs);
  PermissionRow* details = page->edgeConnectionButton->details();
  details->setStatus(look.status, look.confirmed);
  details->setEnabled(look.enabled);
  details->setAccessibleName(look.accessibilityLabel);
  details->setAccessibleDescription(look.accessibilityHelp);
  details->setToolTip(look.toolTip);
  page->edgeConnectionButton->setStatus(look.pill, look.active);

  showChromeRow();

  BrowserHintInputs hint;
  hint.preparingBrowser = preparingBrowser;
  hint.preparationTimedOut = browserPreparationTimedOut;
  hint.checking = checkingBrowserStatus;
  hint.statusTimedOut = browserStatusTimedOut;
  hint.hasStatus = browserConnectionStatus.has_value();
  hint.browserFeedback = browserFeedback;
  hint.chromeExtensionFeedback = chromeFeedback();
  page->browserStatusHint->setText(browserHintText(hint));
}

// ---- Changes ----------------------------------------------------------------------------------------------------

void BrowserConnectionsController::configureBrowserConnection(const QString& browser) {
  const std::optional<QJsonObject> entry = browserEntry(browserConnectionStatus, browser);
  const std::optional<QString> revision = entry ? reply::text(*entry, QStringLiteral("revision")) : std::nullopt;
  if (browser != QStringLiteral("edge") || host.isOperating() || checkingBrowserStatus || preparingBrowser ||
      host.sheetAttached() || !host.mainWindow() || !revision) {
    browserFeedback = browser_texts::notConfirmed;
    showBrowserStatus();
    refreshBrowserStatus();
    return;
  }
  const bool configured = reply::isTrue(*entry, QStringLiteral("configured"));
  AlertSpec alert{QStringLiteral("globe"), Palette::signal, QStringLiteral("选择 Microsoft Edge 连接方式"),
                  QStringLiteral("连接已有浏览器时，任务可访问该浏览器允许调试的窗口和登录状态；独立窗口使用临时资料。"
                                 "首次准备需要 Node.js/npm 和网络。远程调用还需要开启命令执行。"
                                 "关闭或更换连接后，正在执行和结果不明的操作会保留。"),
                  {{QStringLiteral("连接已有浏览器"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)},
                   {QStringLiteral("使用独立窗口"), ActionButtonKind::secondary, {}}},
                  nullptr};
  if (configured) alert.buttons.push_back({QStringLiteral("关闭连接"), ActionButtonKind::danger, {}});
  alert.buttons.push_back({QStringLiteral("取消"), ActionButtonKind::secondary, QKeySequence(Qt::Key_Escape)});
  presentAlert(host.mainWindow(), alert,
               [self = QPointer(this), browser, revision = *revision, configured](int button) {
                 if (!self) return;
                 if (button == 0) {
                   self->performBrowserChange(browser, QStringLiteral("enable"), QStringLiteral("existing"), revision);
                 } else if (button == 1) {
                   self->performBrowserChange(browser, QStringLiteral("enable"), QStringLiteral("isolated"), revision);
                 } else if (configured && button == 2) {
                   self->performBrowserChange(browser, QStringLiteral("disable"), std::nullopt, revision);
                 } else {
                   self->showBrowserStatus();
                 }
               });
}

void BrowserConnectionsController::performBrowserChange(const QString& browser, const QString& action,
                                                        const std::optional<QString>& mode, const QString& revision) {
  if (!browserChangeAccepted(browser, action, mode)) {
    browserFeedback = browser_texts::unsupported;
    showBrowserStatus();
    return;
  }
  preparingBrowser = browser;
  browserPreparationTimedOut = false;
  browserFeedback.reset();
  showBrowserStatus();
  changeWatchdog = seams.scheduler->after(kWatchdogSeconds, [self = QPointer(this), browser] {
    if (!self) return;
    self->changeWatchdog.reset();
    if (self->preparingBrowser != browser) return;
    self->browserPreparationTimedOut = true;
    self->showBrowserStatus();
  });
  host.runCLI(browserChangeArguments(browser, action, mode, revision),
              [self = QPointer(this), browser, action, mode](std::int32_t status, const std::optional<CliReply>&,
                                                             const QString& code) {
                if (!self) return;
                if (self->changeWatchdog) self->seams.scheduler->cancel(*self->changeWatchdog);
                self->changeWatchdog.reset();
                self->preparingBrowser.reset();
                self->browserPreparationTimedOut = false;
                const bool succeeded = status == 0;
                self->browserFeedback =
                    browserChangeMessage(browser, action, mode, succeeded ? std::nullopt : std::optional(code));
                self->showBrowserStatus();
                self->refreshBrowserStatus();
                if (succeeded && mode == QStringLiteral("existing")) self->showBrowserAuthorization(browser);
              });
}

// ---- Authorisation ----------------------------------------------------------------------------------------------

void BrowserConnectionsController::showBrowserAuthorization(const QString& browser) {
  if (host.sheetAttached() || !host.mainWindow()) return;
  const bool chrome = browser == QStringLiteral("chrome");
  const QString name = chrome ? QStringLiteral("Google Chrome") : QStringLiteral("Microsoft Edge");
  const QString address =
      chrome ? QStringLiteral("chrome://inspect/#remote-debugging") : QStringLiteral("edge://inspect/#remote-debugging");
  const QString lead = chrome ? QStringLiteral("对已有 Chrome 运行堆快照或 Lighthouse 等高级诊断时，请本人完成以下步骤；普通扩展操作不需要开启此调试连接：")
                              : QStringLiteral("连接已有 Edge 浏览器时，请本人完成以下步骤：");
  const QString message =
      lead + QStringLiteral("\n\n1. 如系统限制浏览器资料访问，在“文件与文件夹”中展开 Halvix（或实际后台程序），允许访问“") + name +
      QStringLiteral("”。\n2. 在 ") + name + QStringLiteral(" 中打开 ") + address +
      QStringLiteral("，开启远程调试。\n3. 任务连接时，如浏览器弹出允许连接的提示，请本人选择“允许”。新连接可能再次询问。\n\n"
                     "连接可访问浏览器允许调试的窗口及登录状态。配置和授权完成后，仍需通过实际任务验证连接。");

  auto* accessory = new QWidget;
  // Tall enough for the buttons and two lines of feedback (the feedback wraps at this width).
  accessory->setFixedSize(420, kAuthorizationAccessoryHeight);
  auto* column = new QVBoxLayout(accessory);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* privacy = new ActionButton(QStringLiteral("打开文件与文件夹设置"), ActionButtonKind::secondary);
  privacy->setObjectName(QStringLiteral("openBrowserPrivacySettings"));
  auto* debug = new ActionButton(QStringLiteral("打开浏览器调试设置"), ActionButtonKind::secondary);
  debug->setObjectName(QStringLiteral("openBrowserDebugSettings"));
  const int tag = chrome ? 0 : 1;
  connect(privacy, &QAbstractButton::clicked, this, [this] { openBrowserPrivacySettings(); });
  connect(debug, &QAbstractButton::clicked, this, [this, tag] { openBrowserDebugSettings(tag); });
  row->addWidget(privacy);
  row->addWidget(debug);
  row->addStretch(1);
  column->addLayout(row);
  auto* feedback = new WrappingLabel(QString());
  feedback->setObjectName(QStringLiteral("browserAuthorizationFeedback"));
  feedback->setFont(kitFont(12, KitWeight::regular));
  feedback->setTextColor(SystemColors::secondaryLabel);
  feedback->hide();
  column->addWidget(feedback);
  column->addStretch(1);
  browserAuthorizationFeedback = feedback;

  presentAlert(host.mainWindow(),
               {QStringLiteral("globe"), Palette::signal, name + QStringLiteral(" 连接授权"), message,
                {{QStringLiteral("完成"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)}}, accessory},
               [self = QPointer(this)](int) {
                 if (self) self->browserAuthorizationFeedback.clear();
               });
}

void BrowserConnectionsController::showAuthorizationFeedback(const QString& text) {
  // A failure that arrives after the alert has closed is not shown.
  if (!browserAuthorizationFeedback) return;
  browserAuthorizationFeedback->setText(text);
  browserAuthorizationFeedback->show();
}

void BrowserConnectionsController::openBrowserDebugSettings(int tag) {
  const bool chrome = tag == 0;
  const QString app = chrome ? QStringLiteral("Google Chrome.app") : QStringLiteral("Microsoft Edge.app");
  const QString executable = chrome ? QStringLiteral("Google Chrome") : QStringLiteral("Microsoft Edge");
  const QString address =
      chrome ? QStringLiteral("chrome://inspect/#remote-debugging") : QStringLiteral("edge://inspect/#remote-debugging");
  const std::optional<QString> application = installedApplication(seams.applicationFolders(), app, executable);
  if (!application) {
    showAuthorizationFeedback(QStringLiteral("未找到浏览器。请安装后在地址栏手动打开 ") + address + QStringLiteral("。"));
    return;
  }
  if (!seams.openUrlWith(address, *application))
    showAuthorizationFeedback(QStringLiteral("无法打开浏览器设置；请在地址栏手动输入 ") + address + QStringLiteral("。"));
}

void BrowserConnectionsController::openBrowserPrivacySettings() {
  if (permissions.openPrivacySettings(QStringLiteral("Privacy_FilesAndFolders"))) {
    permissions.showPermissionGuide(PermissionGuideMode::hint,
                                    QStringLiteral("展开 Halvix 或实际后台程序，开启对应浏览器的访问权限。"), std::nullopt);
  } else {
    showAuthorizationFeedback(QStringLiteral("无法打开设置；请在系统设置 → 隐私与安全性 → 文件与文件夹中手动查找。"));
  }
}
