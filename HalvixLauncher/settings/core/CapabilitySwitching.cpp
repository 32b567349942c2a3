#include "settings/core/CapabilitySwitching.h"

namespace {

const QString kUnconfirmed = QStringLiteral("APP_CONTROL_UNCONFIRMED");

QString paragraphs(const QString& first, const QString& second) { return first + "\n\n" + second; }

}  // namespace

QStringList capabilitySwitchArguments(Capability capability, bool enable) {
  return {QStringLiteral("app-control"), QStringLiteral("--action"),
          (enable ? QStringLiteral("enable-") : QStringLiteral("disable-")) + capabilityKey(capability)};
}

CapabilitySwitchResult capabilitySwitchResult(Capability capability, bool enable, std::int32_t status,
                                              const std::optional<QJsonObject>& reply, const QString& code) {
  CapabilitySwitchResult result;
  const QString label = capabilityName(capability);
  if (status != 0) {
    result.errorCode = code;
    result.runChecks = true;
    return result;
  }
  const QString key = capability == Capability::desktop ? QStringLiteral("desktopEnabled") : QStringLiteral("commandsEnabled");
  const TriState enabled = reply ? reply::triState(*reply, key) : TriState{};
  if (enabled == enable) {
    result.newValue = enable;
    result.runChecks = true;
    if (enable) {
      result.statusText = label + (reply::isTrue(*reply, "alreadyEnabled") ? QStringLiteral("已开启；后台未重启，正在复查权限。")
                                                                           : QStringLiteral("已开启；后台已按需重启，正在复查权限。"));
    } else {
      result.statusText = label + (reply::isTrue(*reply, "alreadyDisabled") ? QStringLiteral("已设置关闭；正在复查后台状态。")
                                                                            : QStringLiteral("已关闭；正在复查后台状态。"));
    }
    return result;
  }
  // Unconfirmed: an enable leaves the recheck to the end of the busy state; a disable rechecks at once.
  result.errorCode = kUnconfirmed;
  result.runChecks = !enable;
  return result;
}

QString capabilitySwitchProgress(Capability capability, bool enable) {
  return (enable ? QStringLiteral("正在检查当前连接能否安全开启") : QStringLiteral("正在检查当前连接能否安全关闭")) +
         capabilityName(capability) + "…";
}

CapabilityDialogText capabilityEnableDialog(Capability capability, bool alreadyOn) {
  const bool desktop = capability == Capability::desktop;
  CapabilityDialogText text;
  text.symbol = desktop ? QStringLiteral("macwindow") : QStringLiteral("terminal");
  if (alreadyOn) {
    text.title = capabilityName(capability) + QStringLiteral("已开启");
    text.primary = QStringLiteral("重新检查");
    text.secondary = QStringLiteral("关闭");
    text.message =
        desktop ? paragraphs(QStringLiteral("已授权的云端会话可以请求打开、观察和操作这台 Mac 上的 App。"),
                             QStringLiteral("系统权限、后台能力与每个会话的实际授权分别验证；控制开关不会绕过系统弹窗，也不会替代原操作的授权范围。"))
                : paragraphs(QStringLiteral("已授权的云端会话可以以当前 macOS 用户权限运行命令、构建和测试。"),
                             QStringLiteral("命令能访问该用户原本可访问的内容，项目目录授权不是 shell 沙箱；每个会话的实际授权范围仍需单独确认。"));
    return text;
  }
  text.amber = true;
  text.title = QStringLiteral("开启") + capabilityName(capability) + QStringLiteral("？");
  text.primary = QStringLiteral("检查并开启");
  text.secondary = QStringLiteral("取消");
  text.message =
      desktop ? paragraphs(QStringLiteral("开启后，已授权的云端会话可以请求打开、观察和操作这台 Mac 上的 App。"),
                           QStringLiteral("为确保切换安全，会先检查当前任务、App 会话和待确认回执；确认空闲后短暂重启后台。缺少的辅助功能或屏幕录制权限会由系统请求你手动确认；已授权的项目不会重复弹窗。"))
              : paragraphs(QStringLiteral("开启后，已授权的云端会话可以以当前 macOS 用户权限运行 shell 命令、构建和测试。"),
                           QStringLiteral("命令不受项目目录沙箱限制，能访问该用户原本可访问的内容。为确保切换安全，会先检查当前任务、App 会话和待确认回执；确认空闲后短暂重启后台。"));
  return text;
}

CapabilityDialogText capabilityDisableDialog(Capability capability) {
  const bool desktop = capability == Capability::desktop;
  CapabilityDialogText text;
  text.symbol = desktop ? QStringLiteral("macwindow") : QStringLiteral("terminal");
  text.amber = true;
  text.title = QStringLiteral("关闭") + capabilityName(capability) + QStringLiteral("？");
  text.primary = QStringLiteral("检查并关闭");
  text.secondary = QStringLiteral("取消");
  text.message = paragraphs(desktop ? QStringLiteral("关闭桌面控制也会关闭整屏查看和远程桌面能力。")
                                    : QStringLiteral("关闭后，已授权会话将无法通过此连接运行命令。"),
                            QStringLiteral("会先检查当前任务、App 会话和待确认回执，确认空闲后短暂重启后台。"));
  return text;
}

QString capabilityWaitText(Capability capability) {
  return QStringLiteral("正在核对后台状态，请稍后操作") + capabilityName(capability) + QStringLiteral("。");
}

QString capabilityCheckingText(Capability capability) {
  return QStringLiteral("正在核对") + capabilityName(capability) + QStringLiteral("状态…");
}

CapabilityDialogText permissionActivationHelp() {
  CapabilityDialogText text;
  text.symbol = QStringLiteral("questionmark.circle");
  text.title = QStringLiteral("授权后，什么时候需要重新打开？");
  text.primary = QStringLiteral("重新检查");
  text.secondary = QStringLiteral("稍后");
  // How to quit names the menus and the key this desktop has (the title strip's menu, the tray, Ctrl+Q).
  text.message =
      QStringLiteral("先重新检查权限，再重试原来的功能。显示对勾表示当前检查通过，不代表所有正在运行的会话都已生效。辅助功能、屏幕录制和文稿目录是 macOS 系统授权；“桌面控制”和“命令执行”是单独的机器能力，开启时会先确认空闲并短暂重启后台。命令执行按当前 macOS 用户权限运行，目录授权不是 shell 沙箱。") +
      "\n\n" +
      QStringLiteral("屏幕录制：系统可能提示“退出并重新打开”。有任务或会话进行中时先选“稍后”。辅助功能和文稿目录先复查和重试，不一律要求重启。") +
      "\n\n" +
      QStringLiteral("“重启”会先检查当前连接；关闭窗口只隐藏窗口，后台继续运行。窗口标题“Halvix”菜单或托盘菜单中的“退出 Halvix”、Ctrl+Q 会停止当前连接的后台。退出本账号还会解除本机与账号的配对；停止后台可能中断任务，原请求和回执会保留。");
  return text;
}
