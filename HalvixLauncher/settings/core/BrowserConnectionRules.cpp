#include "settings/core/BrowserConnectionRules.h"

#include <QDir>
#include <QFileInfo>

// ---- Google Chrome ----------------------------------------------------------------------------------------------

QString chromeRowStatus(const ChromeExtensionView& s) {
  if (s.checkingCompatibility) return QStringLiteral("正在更新或检查…");
  if (s.waiting && s.connected != true) return QStringLiteral("正在连接…");
  if (s.preparing) return QStringLiteral("正在检查…");
  if (s.checking && !s.connected) return QStringLiteral("正在检查…");
  if (s.prepared == false) return QStringLiteral("通道待处理");
  if (!s.connected) return QStringLiteral("待确认");
  if (s.connected == false) return QStringLiteral("扩展未连接");
  return s.enabled == true ? QStringLiteral("扩展已连接") : QStringLiteral("扩展已暂停");
}

bool chromeRowReady(const ChromeExtensionView& s) {
  return s.prepared == true && s.connected == true && s.enabled == true && !s.preparing;
}

QString chromePillText(TriState connected, TriState enabled) {
  if (connected == true) return enabled == true ? QStringLiteral("已连接") : QStringLiteral("已暂停");
  if (!connected) return QStringLiteral("待确认");
  return QStringLiteral("未连接");
}

QString chromeWaitEndText(bool connected, TriState enabled) {
  if (!connected) return chrome_texts::notConnected;
  return enabled == true ? chrome_texts::connected : chrome_texts::paused;
}

std::optional<QString> chromeFeedbackAfterStatus(TriState connected, TriState enabled,
                                                 const std::optional<QString>& current) {
  if (!connected || !current) return current;
  if (*connected) return chromeWaitEndText(true, enabled);
  if (current->startsWith(QStringLiteral("Chrome 扩展已连接"))) return chrome_texts::disconnected;
  return current;
}

QString compatibilityFailureText(const QString& code) {
  static const QStringList unavailable{"RELEASE_UNAVAILABLE", "RELEASE_TARGET_UNAVAILABLE",
                                       "BROWSER_HOST_UPDATE_UNAVAILABLE"};
  static const QStringList busy{"APP_CONTROL_BUSY", "APP_CONTROL_CLOUD_PENDING", "APP_CONTROL_APP_ACTIVE",
                                "APP_CONTROL_EXECUTION_UNCONFIRMED", "ALREADY_RUNNING"};
  static const QStringList unsafe{"APP_CONTROL_UPGRADE_REQUIRED", "APP_CONTROL_TRANSPORT_UNSUPPORTED"};
  if (unavailable.contains(code)) return QStringLiteral("本机连接组件版本过旧，暂没有可用的兼容更新包。");
  if (busy.contains(code)) return QStringLiteral("后台任务或连接状态尚未结束，已保留原服务；完成后请重新检查。");
  if (unsafe.contains(code)) return QStringLiteral("当前后台无法确认安全更新，请先检查后台版本和运行状态。");
  return QStringLiteral("连接组件检查或更新未确认（") + code + QStringLiteral("），请查看连接详情后再操作。");
}

std::optional<QString> preparedExtensionDirectory(const QJsonObject& reply) {
  const std::optional<QString> directory = reply::text(reply, QStringLiteral("directory"));
  if (!directory || !directory->startsWith(QLatin1Char('/'))) return std::nullopt;
  const QString cleaned = QDir::cleanPath(*directory);
  const QFileInfo info(cleaned);
  // The canonical path differs from the cleaned one exactly when a component is a symbolic link.
  if (!info.isDir() || info.isSymLink() || info.canonicalFilePath() != cleaned) return std::nullopt;
  return cleaned;
}

// ---- Browser configurations ---------------------------------------------------------------------------------

std::optional<QJsonObject> browserEntry(const std::optional<QJsonObject>& status, const QString& browser) {
  if (!status) return std::nullopt;
  return reply::object(*status, browser);
}

EdgeRowLook edgeRowLook(const EdgeRowInputs& in) {
  EdgeRowLook look;
  const bool missing = !in.entry;
  const QJsonObject entry = in.entry.value_or(QJsonObject{});
  const auto flag = [&](const char* key) { return reply::isTrue(entry, QString::fromLatin1(key)); };
  const bool configured = flag("configured");
  const bool preparingEdge = in.preparingBrowser == QStringLiteral("edge");

  if (preparingEdge) {
    look.status = in.preparationTimedOut ? QStringLiteral("准备未结束") : QStringLiteral("正在准备…");
  } else if (in.checking && (missing || in.statusTimedOut)) {
    look.status = in.statusTimedOut ? QStringLiteral("检查未结束") : QStringLiteral("正在检查…");
  } else if (missing) {
    look.status = QStringLiteral("待确认");
  } else if (flag("conflict")) {
    look.status = QStringLiteral("名称冲突");
  } else if (configured && flag("installed") && flag("configurationAvailable")) {
    look.status = QStringLiteral("已开启");
  } else if (configured) {
    look.status = QStringLiteral("开启异常");
  } else if (flag("installed") && flag("runtimeAvailable")) {
    look.status = QStringLiteral("未开启");
  } else if (flag("installed")) {
    look.status = QStringLiteral("需要 Node.js");
  } else {
    look.status = QStringLiteral("未找到浏览器");
  }
  look.confirmed = look.active = look.status == QStringLiteral("已开启");

  if (preparingEdge) {
    look.pill = QStringLiteral("检查中");
  } else if (missing) {
    look.pill = in.checking ? QStringLiteral("检查中") : QStringLiteral("待确认");
  } else if (look.status == QStringLiteral("名称冲突") || look.status == QStringLiteral("开启异常")) {
    look.pill = QStringLiteral("异常");
  } else {
    look.pill = configured ? QStringLiteral("已开启") : QStringLiteral("未开启");
  }

  look.enabled = !in.operating && !in.preparingBrowser && !in.checking && !missing && !flag("conflict");

  const QString modeName = reply::text(entry, QStringLiteral("mode")) == QStringLiteral("existing")
                               ? QStringLiteral("已有浏览器")
                               : QStringLiteral("独立窗口");
  look.accessibilityHelp = configured ? modeName + QStringLiteral(" · 实际连接待任务验证") : QStringLiteral("选择已有浏览器或独立窗口");
  look.accessibilityLabel = QStringLiteral("Microsoft Edge：") + look.status;
  if (configured) look.accessibilityLabel += QStringLiteral("，") + modeName + QStringLiteral("，实际连接待任务验证");
  if (in.checking && !missing && !in.statusTimedOut) look.accessibilityLabel += QStringLiteral("（上次检查，正在复查）");
  look.accessibilityLabel += QStringLiteral(" · 选择连接方式…");
  look.toolTip = configured ? modeName + QStringLiteral("；开启配置不代表浏览器已连接") : QStringLiteral("选择浏览器连接方式");
  return look;
}

QString browserHintText(const BrowserHintInputs& in) {
  if (in.preparingBrowser && in.preparationTimedOut) return QStringLiteral("浏览器连接操作尚未结束，请等待原操作完成。");
  if (in.preparingBrowser == QStringLiteral("chrome")) return QStringLiteral("正在关闭旧版 Chrome 连接配置…");
  if (in.preparingBrowser) return QStringLiteral("正在准备 Edge 连接组件，首次需要网络。");
  if (in.checking && !in.statusTimedOut && in.hasStatus)
    return QStringLiteral("正在重新检查浏览器配置，列表显示上次结果。实际连接仍需在任务中验证。");
  if (in.browserFeedback) return *in.browserFeedback;
  if (in.chromeExtensionFeedback) return *in.chromeExtensionFeedback;
  return QStringLiteral("Chrome 使用扩展连接；点击 Edge 可管理连接配置。实际连接需在任务中验证。");
}

bool browserChangeAccepted(const QString& browser, const QString& action, const std::optional<QString>& mode) {
  if (browser == QStringLiteral("edge")) return true;
  return browser == QStringLiteral("chrome") && action == QStringLiteral("disable") && !mode;
}

QStringList browserChangeArguments(const QString& browser, const QString& action, const std::optional<QString>& mode,
                                   const QString& revision) {
  QStringList arguments{"browser-connection", "--action", action, "--browser", browser, "--expected-revision", revision};
  if (mode) arguments << QStringLiteral("--mode") << *mode;
  return arguments;
}

QString browserChangeMessage(const QString& browser, const QString& action, const std::optional<QString>& mode,
                             const std::optional<QString>& code) {
  const QString name = browser == QStringLiteral("edge") ? QStringLiteral("Microsoft Edge") : QStringLiteral("旧版 Chrome");
  if (!code) {
    if (action == QStringLiteral("disable"))
      return name + QStringLiteral(" 连接配置已关闭：不再接受新调用；空闲连接会断开，正在执行或结果不明的操作保留。");
    if (mode == QStringLiteral("existing"))
      return name + QStringLiteral(" 已开启。请检查系统权限，在 edge://inspect/#remote-debugging 开启远程调试并允许连接。");
    return name + QStringLiteral(" 的独立窗口已开启；实际浏览器连接将在任务使用时建立并验证。");
  }
  static const QList<QPair<QString, QString>> known{
      {"BROWSER_NOT_FOUND", "未在应用程序目录找到该浏览器。"},
      {"BROWSER_NODE_REQUIRED", "需要安装受支持的 Node.js 和 npm/npx。"},
      {"BROWSER_PREPARATION_FAILED", "连接组件准备失败，请检查 Node.js、npm 和网络。"},
      {"BROWSER_NAME_CONFLICT", "已有同名 MCP，请先在“MCP”中检查。"},
      {"BROWSER_CONFIGURATION_CHANGED", "配置已在其他窗口更改，正在重新检查。"},
  };
  for (const auto& [known_code, text] : known) {
    if (*code == known_code) return name + QStringLiteral("：") + text;
  }
  return name + QStringLiteral("：操作未完成（") + *code + QStringLiteral("）。");
}

// ---- Install guide ------------------------------------------------------------------------------------------

bool dropLandsOnChrome(bool accepted, double x, double y, std::optional<int> chromePid,
                       const std::optional<std::vector<ListedWindow>>& windows, const std::vector<GuideScreen>& screens) {
  if (!accepted || !chromePid || !windows || windows->empty() || screens.empty()) return false;
  const double firstTop = screens.front().frame.maxY();
  for (const ListedWindow& window : *windows) {
    if (window.ownerPid != *chromePid || window.layer != 0) continue;
    const GuideRect converted{window.bounds.x, firstTop - window.bounds.maxY(), window.bounds.width,
                              window.bounds.height};
    if (converted.contains(x, y)) return true;
  }
  return false;
}

// ---- Installed browsers -------------------------------------------------------------------------------------

std::optional<QString> installedApplication(const QStringList& folders, const QString& app, const QString& executable) {
  for (const QString& folder : folders) {
    const QFileInfo binary(folder + QLatin1Char('/') + app + QStringLiteral("/Contents/MacOS/") + executable);
    if (binary.isFile() && binary.isExecutable()) return folder + QLatin1Char('/') + app;
  }
  return std::nullopt;
}
