#include "settings/ChromeExtensionController.h"

#include "kit/ActionButton.h"
#include "kit/Badge.h"
#include "kit/BrowserConnectionRow.h"
#include "kit/Dialog.h"
#include "kit/KitDrag.h"
#include "kit/PermissionRow.h"
#include "kit/WrappingLabel.h"
#include "kit/core/Palette.h"
#include "settings/PermissionsController.h"
#include "shell/LauncherAreas.h"
#include "shell/LauncherHost.h"
#include "shell/SettingsPage.h"

#include <QHBoxLayout>

namespace {

const QString kExtensionsPage = QStringLiteral("chrome://extensions");

const QString kDetailsText = QStringLiteral(
    "。\n\n安装 Halvix Browser 扩展以连接当前 Chrome 配置，普通操作无需开启远程调试。堆快照和 Lighthouse 对已有浏览器仍需本人开启并批准单独的调试连接。"
    "扩展尚未在 Chrome 网上应用店发布：在扩展页面开启开发者模式，将安装引导中的扩展拖入页面；也可点击“加载已解压的扩展程序”，选择引导中显示的文件夹。"
    "请保留该文件夹，并由本人确认 Chrome 提示的权限。\n\n拖入后或点击重新检查时，会检查本机连接组件；版本过旧时尝试通过正式渠道安全更新。"
    "后台有任务或无法确认空闲时保留原服务。未连接不代表扩展未安装；扩展已暂停时，请在 Chrome 工具栏的扩展中开启。系统拒绝访问时，可打开文件权限并重新准备通道。");

}  // namespace

ChromeExtensionController::ChromeExtensionController(LauncherHost& host, PermissionsController& permissions,
                                                     BrowserSeams& seams, BrowserConnectionsController& browsers)
    : host(host), permissions(permissions), seams(seams), browsers(browsers) {
  ChromeConnectionHooks hooks;
  hooks.run = [&host](const QStringList& arguments, ConnectionCompletion completion) {
    host.runCLI(arguments, std::move(completion));
  };
  hooks.now = seams.now;
  hooks.pageVisible = [&host] {
    const QWidget* window = host.mainWindow();
    const SettingsPageControls* page = host.settingsPage();
    // The device page holds the settings page.
    const QWidget* device = page && page->shellSettingsScroll ? page->shellSettingsScroll->parentWidget() : nullptr;
    return window && window->isVisible() && device && !device->isHidden();
  };
  hooks.isOperating = [&host] { return host.isOperating(); };
  hooks.setOperating = [&host](bool operating) { host.setOperating(operating); };
  hooks.openUpdatedApplication = [&host](const QJsonObject& reply) { host.lifecycle().openUpdatedApplication(reply, true); };
  hooks.showChromeExtensionStatus = [this] { showChromeExtensionStatus(); };
  hooks.showBrowserStatus = [&browsers] { browsers.showBrowserStatus(); };
  hooks.dropInstallGuide = [this] { dropGuide(); };
  hooks.clearBrowserFeedback = [&browsers] { browsers.browserFeedback.reset(); };
  extension = std::make_unique<ChromeExtensionConnection>(*seams.scheduler, std::move(hooks));
}

ChromeExtensionController::~ChromeExtensionController() { deleteOutsideDrags(guide, IdleDeletion::now); }

void ChromeExtensionController::dropGuide() {
  deleteOutsideDrags(guide);
  guide.clear();
}

// ---- The row ------------------------------------------------------------------------------------------------

void ChromeExtensionController::showChromeExtensionStatus() {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->chromeConnectionButton) return;
  const ChromeExtensionView state = extension->view();
  const QString text = chromeRowStatus(state);
  const bool ready = chromeRowReady(state);
  PermissionRow* row = page->chromeConnectionButton;
  row->setStatus(text, ready);
  if (page->chromeConnectionRow) page->chromeConnectionRow->setStatus(chromePillText(state.connected, state.enabled), ready);
  row->setAccessibleDescription(QStringLiteral("安装或连接 Halvix Browser 扩展"));
  row->setAccessibleName(QStringLiteral("Google Chrome：") + text + QStringLiteral(" · 查看安装与连接说明…"));
  const std::optional<QJsonObject> chrome = browserEntry(browsers.browserConnectionStatus, QStringLiteral("chrome"));
  const bool oldConfiguration = chrome && reply::isTrue(*chrome, QStringLiteral("configured"));
  row->setToolTip(oldConfiguration ? text + QStringLiteral("；旧连接配置仍在，可在连接详情中关闭") : text);
  row->setEnabled(!host.isOperating());
  if (page->status) host.renderStatusMessage();
}

// ---- Install help -------------------------------------------------------------------------------------------

void ChromeExtensionController::showChromeExtensionHelp() {
  if (extension->chromeExtensionConnected == true) {
    showChromeExtensionDetails();
    return;
  }
  if (preparingChromeInstall) return;
  preparingChromeInstall = true;
  openChromeExtensions();
  host.runCLI({"chrome-extension", "--action", "prepare-install"},
              [self = QPointer(this)](std::int32_t status, const std::optional<CliReply>& reply, const QString&) {
                if (self) self->installFolderPrepared(status, reply);
              });
}

void ChromeExtensionController::installFolderPrepared(std::int32_t status, const std::optional<CliReply>& reply) {
  preparingChromeInstall = false;
  const std::optional<QString> directory =
      status == 0 && reply ? preparedExtensionDirectory(*reply) : std::optional<QString>();
  if (!directory) {
    setHint(chrome_texts::prepareFailed);
    bringMainWindowForward();
    showChromeExtensionDetails();
    return;
  }
  dropGuide();
  auto* opened = new ChromeExtensionInstallGuide(*directory, seams.guide);
  opened->onDrop = [self = QPointer(this)] {
    if (self) self->extension->ensureChromeExtensionCompatibility();
  };
  opened->onDetails = [self = QPointer(this)] {
    if (!self) return;
    self->bringMainWindowForward();
    self->showChromeExtensionDetails();
  };
  guide = opened;
  opened->show();
}

void ChromeExtensionController::bringMainWindowForward() {
  if (QWidget* window = host.mainWindow()) {
    window->show();
    window->raise();
    window->activateWindow();
  }
}

void ChromeExtensionController::setHint(const QString& text) {
  // The next rendering of the hint line replaces this text.
  if (const SettingsPageControls* page = host.settingsPage(); page && page->browserStatusHint)
    page->browserStatusHint->setText(text);
}

void ChromeExtensionController::openChromeExtensions() {
  std::optional<QString> application = seams.runningChrome();
  if (!application)
    application = installedApplication(seams.applicationFolders(), QStringLiteral("Google Chrome.app"),
                                       QStringLiteral("Google Chrome"));
  if (!application) {
    setHint(chrome_texts::chromeMissing);
    return;
  }
  if (!seams.openUrlWith(kExtensionsPage, *application)) setHint(chrome_texts::extensionsPageFailed);
}

void ChromeExtensionController::openChromeExtensionPrivacy() {
  if (permissions.openPrivacySettings(QStringLiteral("Privacy_FilesAndFolders")))
    permissions.showPermissionGuide(PermissionGuideMode::hint,
                                    QStringLiteral("展开 Halvix 或实际后台程序，开启 Google Chrome 的访问权限。"), std::nullopt);
}

// ---- Details ------------------------------------------------------------------------------------------------

void ChromeExtensionController::showChromeExtensionDetails() {
  if (host.sheetAttached() || !host.mainWindow()) return;
  const SettingsPageControls* page = host.settingsPage();
  const QString status = page && page->chromeConnectionButton ? page->chromeConnectionButton->badge()->text()
                                                              : QStringLiteral("待确认");
  const QJsonObject chrome =
      browserEntry(browsers.browserConnectionStatus, QStringLiteral("chrome")).value_or(QJsonObject{});
  const bool configured = reply::isTrue(chrome, QStringLiteral("configured"));
  const std::optional<QString> revision = reply::text(chrome, QStringLiteral("revision"));

  QString message = QStringLiteral("扩展状态：") + status + kDetailsText;
  if (configured) {
    message += QStringLiteral("\n\n旧连接配置仍在。可选择关闭旧连接；已派发或结果不明的操作会保留，扩展连接不受影响。");
    if (!revision) message += QStringLiteral("当前配置版本尚未确认，请刷新后再关闭。");
  }
  AlertSpec alert{QStringLiteral("globe"), Palette::signal, QStringLiteral("Google Chrome 连接"), message,
                  {{QStringLiteral("完成"), ActionButtonKind::primary, QKeySequence(Qt::Key_Return)},
                   {QStringLiteral("重新检查"), ActionButtonKind::secondary, {}}},
                  nullptr};
  const bool offerClose = configured && revision;
  if (offerClose) alert.buttons.push_back({QStringLiteral("关闭旧连接"), ActionButtonKind::danger, {}});

  auto* accessory = new QWidget;
  accessory->setFixedSize(480, 30);
  auto* row = new QHBoxLayout(accessory);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  const struct {
    const char* title;
    void (ChromeExtensionController::*action)();
  } buttons[] = {{"打开 Chrome 扩展页面", &ChromeExtensionController::openChromeExtensions},
                 {"重新准备通道", &ChromeExtensionController::reprepareChromeExtension},
                 {"打开文件权限", &ChromeExtensionController::openChromeExtensionPrivacy}};
  for (const auto& spec : buttons) {
    auto* button = new ActionButton(QString::fromUtf8(spec.title), ActionButtonKind::secondary);
    connect(button, &QAbstractButton::clicked, this, spec.action);
    row->addWidget(button);
  }
  row->addStretch(1);
  alert.accessory = accessory;

  presentAlert(host.mainWindow(), alert, [self = QPointer(this), revision](int button) {
    if (!self) return;
    if (button == 1) {
      self->extension->ensureChromeExtensionCompatibility();
    } else if (button == 2 && revision) {
      self->browsers.performBrowserChange(QStringLiteral("chrome"), QStringLiteral("disable"), std::nullopt, *revision);
    }
  });
}
