#pragma once
// What the browser rows of the machine page show and accept: the Google Chrome row (extension connection), the
// Microsoft Edge row (connection configuration), the hint line under both, the texts of configuration changes and
// of the extension's compatibility check, where a dragged extension folder landed, and where a browser is
// installed.
#include "settings/core/GuideGeometry.h"
#include "shell/core/ReplyFields.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// ---- Google Chrome: the extension connection ----------------------------------------------------------------

struct ChromeExtensionView {
  TriState prepared, connected, enabled;
  bool preparing = false, checking = false, checkingCompatibility = false, waiting = false;
};

// The row's status text (first matching condition wins).
QString chromeRowStatus(const ChromeExtensionView& state);
// Registered, connected and enabled, with no registration running.
bool chromeRowReady(const ChromeExtensionView& state);
// The pill beside the row.
QString chromePillText(TriState connected, TriState enabled);

namespace chrome_texts {
inline const QString connected = QStringLiteral("Chrome 扩展已连接；可在扩展工具栏中暂停或开启。");
inline const QString paused = QStringLiteral("Chrome 扩展已连接但处于暂停状态，请在扩展工具栏中开启。");
inline const QString disconnected = QStringLiteral("Chrome 扩展已断开，正在等待重连。");
inline const QString notConnected = QStringLiteral("扩展尚未连接；请检查 Chrome 安装提示、本机后台版本和连接详情。");
inline const QString waiting = QStringLiteral("已拖放扩展，正在等待 Chrome 完成安装并连接。");
inline const QString checkingComponent = QStringLiteral("正在检查本机连接组件；版本过旧时将安全更新。");
inline const QString updated = QStringLiteral("连接组件已更新，正在打开新版客户端并等待扩展重连。");
inline const QString unconfirmed = QStringLiteral("连接组件状态未确认，请查看连接详情。");
inline const QString prepareFailed = QStringLiteral("无法准备扩展安装文件，请查看连接详情。");
inline const QString chromeMissing = QStringLiteral("未找到 Google Chrome；安装后请在地址栏打开 chrome://extensions。");
inline const QString extensionsPageFailed = QStringLiteral("无法打开扩展页面，请在 Chrome 地址栏输入 chrome://extensions。");
}  // namespace chrome_texts

// The message of an ended install wait.
QString chromeWaitEndText(bool connected, TriState enabled);
// The message after a status reply: a current message follows the connection, none is created.
std::optional<QString> chromeFeedbackAfterStatus(TriState connected, TriState enabled,
                                                 const std::optional<QString>& current);
// The text of a failed compatibility check.
QString compatibilityFailureText(const QString& code);

// The prepared extension folder of a "prepare-install" reply: an absolute path, normalised, naming an existing
// directory reached without symbolic links. None otherwise.
std::optional<QString> preparedExtensionDirectory(const QJsonObject& reply);

// ---- Browser configurations and the Microsoft Edge row -------------------------------------------------------

// The browser's entry of a "browser-connection" status reply; none when missing or not an object.
std::optional<QJsonObject> browserEntry(const std::optional<QJsonObject>& status, const QString& browser);

struct EdgeRowInputs {
  std::optional<QJsonObject> entry;
  std::optional<QString> preparingBrowser;
  bool preparationTimedOut = false, checking = false, statusTimedOut = false, operating = false;
};

struct EdgeRowLook {
  QString status, pill, accessibilityLabel, accessibilityHelp, toolTip;
  bool confirmed = false, active = false, enabled = false;
};
EdgeRowLook edgeRowLook(const EdgeRowInputs& inputs);

struct BrowserHintInputs {
  std::optional<QString> preparingBrowser;
  bool preparationTimedOut = false, checking = false, statusTimedOut = false, hasStatus = false;
  std::optional<QString> browserFeedback, chromeExtensionFeedback;
};
QString browserHintText(const BrowserHintInputs& inputs);

// A change the launcher may ask for: Edge with anything, Chrome only switched off without a mode.
bool browserChangeAccepted(const QString& browser, const QString& action, const std::optional<QString>& mode);
QStringList browserChangeArguments(const QString& browser, const QString& action, const std::optional<QString>& mode,
                                   const QString& revision);
// The message after a change; `code` is the backend's error code when it failed.
QString browserChangeMessage(const QString& browser, const QString& action, const std::optional<QString>& mode,
                             const std::optional<QString>& code);

namespace browser_texts {
inline const QString unsupported = QStringLiteral("不支持此浏览器连接操作。");
inline const QString notConfirmed = QStringLiteral("浏览器配置尚未确认或正在准备，请稍后重试。");
}  // namespace browser_texts

// ---- The extension install guide ----------------------------------------------------------------------------

// Whether a drag that ended at (x, y) (bottom-left screen coordinates) landed on a window of Chrome's process:
// a normal-layer window of that process whose bounds, converted against the first screen's top, hold the point.
// Other windows in front do not matter; a cancelled drag never counts.
bool dropLandsOnChrome(bool accepted, double x, double y, std::optional<int> chromePid,
                       const std::optional<std::vector<ListedWindow>>& windows, const std::vector<GuideScreen>& screens);

// ---- Installed browsers -------------------------------------------------------------------------------------

// The first folder holding `app` whose Contents/MacOS/`executable` is an executable file, as folder/app.
std::optional<QString> installedApplication(const QStringList& folders, const QString& app, const QString& executable);
