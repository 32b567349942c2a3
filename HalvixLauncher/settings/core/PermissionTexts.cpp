#include "settings/core/PermissionTexts.h"

namespace {

const QString kRecheckSuffix = QStringLiteral("（上次检查，正在复查）");

bool holds(const PermissionMap& map, const QString& key, bool value) {
  return map.contains(key) && map.value(key) == value;
}

bool allGranted(const PermissionSnapshot& state) {
  for (const PermissionMap* map : {&state.applicationPermissions, &state.desktopPermissions}) {
    if (map->size() != 2) return false;
    for (bool granted : *map) {
      if (!granted) return false;
    }
  }
  return true;
}

bool busy(const PermissionSnapshot& state) {
  return state.checkingApplicationPermissions || state.checkingPermissions || state.checkingDocuments ||
         state.checkingBackground || state.checkingToolPrivacy;
}

bool consentWaiting(const PermissionSnapshot& state) {
  const QString status = state.desktopConsentStatus.value_or(QString());
  return state.desktopConsentPending || status == "requested" || status == "awaiting_user";
}

bool backgroundDenies(const PermissionSnapshot& state, const QString& key) {
  return state.backgroundPermissions && reply::isFalse(*state.backgroundPermissions, key);
}

}  // namespace

int permissionHintRow(const PermissionSnapshot& s) {
  using namespace permission_keys;
  if (s.permissionCheckTimedOut || s.documentsCheckTimedOut || s.backgroundCheckTimedOut ||
      s.toolPrivacyCheckTimedOut) {
    return 1;
  }
  if (busy(s)) {
    const bool nothingKnown = s.applicationPermissions.isEmpty() && s.desktopPermissions.isEmpty() &&
                              !s.documentsGranted && !s.desktopCapability && !s.commandsCapability;
    return nothingKnown ? 2 : 3;
  }
  if (s.backgroundOperationPending) return 4;
  if (s.backgroundState == QStringLiteral("stopped")) return 5;
  if (s.applicationPermissions.size() != 2 || s.desktopPermissions.size() != 2 || !s.documentsGranted) return 6;
  for (const QString& key : {accessibility, screenCapture}) {
    if (holds(s.applicationPermissions, key, true) && holds(s.desktopPermissions, key, false)) return 7;
  }
  for (const QString& key : {accessibility, screenCapture}) {
    if (holds(s.desktopPermissions, key, true) && backgroundDenies(s, key)) return 8;
  }
  const bool granted = allGranted(s);
  const bool documentsGranted = s.documentsGranted == true;
  if (documentsGranted && backgroundDenies(s, documents)) return 8;
  if (s.desktopCapability == false && granted && documentsGranted) return 9;
  if (s.desktopCapability == true && s.desktopConsentStatus == QStringLiteral("failed")) return 10;
  if (s.desktopCapability == true && consentWaiting(s)) return 11;
  if (s.commandsCapability == false && granted && documentsGranted) return 12;
  if (s.commandsCapability != false && granted && documentsGranted) {
    return s.backgroundState == QStringLiteral("running") ? 13 : 14;
  }
  if (s.permissionSettingsVisited) return 15;
  return 16;
}

QString permissionHintText(int row) {
  static const QString texts[] = {
      QStringLiteral("权限检查尚未完成。可先查看系统设置；重新打开的注意事项见“生效说明”。"),
      QStringLiteral("正在检查权限与后台。检查不会重启后台或中断任务。"),
      QStringLiteral("正在重新检查权限与后台；列表暂时显示最近检查结果。检查不会重启后台或中断任务。"),
      QStringLiteral("后台操作状态待确认。请核对原连接和操作结果，勿重复重启。"),
      QStringLiteral("当前连接的后台已停止。点击“启动”恢复连接；系统权限仍可查看。"),
      QStringLiteral("部分权限暂时无法确认。请重新检查；仍不可用时查看“生效说明”。"),
      QStringLiteral("App 已获授权，但桌面辅助进程的权限尚未通过；请按系统提示处理并复查。"),
      QStringLiteral("当前检查通过，但后台仍有权限未通过。空闲时点“重启”后复查；原因仍需以实际功能验证。"),
      QStringLiteral("系统权限已开启，但桌面控制尚未启用。点击“桌面控制”开启；会先确认空闲并短暂重启后台。"),
      QStringLiteral("桌面控制已开启，但系统授权未通过。请在对应设置中允许，再重新检查。"),
      QStringLiteral("桌面控制已开启，系统授权仍在确认。请在系统弹窗或对应设置中允许，再重新检查。"),
      QStringLiteral("桌面控制已开启，命令执行尚未启用。点击“命令执行”开启；会先确认空闲并短暂重启后台。"),
      QStringLiteral("当前权限检查通过。后台与已有会话仍需实际验证；若不可用，可空闲时重启后复查。"),
      QStringLiteral("当前权限检查通过，后台状态待确认。可查看“生效说明”，不要重复执行原操作。"),
      QStringLiteral("尚未检测到全部权限。若已在系统中开启，先重新检查；仍不可用时查看“生效说明”。"),
      QStringLiteral("系统权限开关会打开 macOS 设置；请在那里确认更改，返回后重新检查。系统可能要求重新打开，详见“生效说明”。"),
  };
  if (row < 1 || row > 16) return {};
  return texts[row - 1];
}

ReadinessInputs readinessInputs(const PermissionSnapshot& s) {
  return {s.applicationPermissions, s.desktopPermissions, s.documentsGranted, s.desktopCapability,
          s.commandsCapability, s.desktopConsentPending, s.desktopConsentStatus};
}

Readiness readiness(const PermissionSnapshot& s) {
  Readiness result;
  const ReadinessChecks checks = readinessChecks(readinessInputs(s));
  std::copy(checks.begin(), checks.end(), result.items);
  for (bool item : result.items) result.passed += item ? 1 : 0;

  const bool readinessBusy = s.checkingPermissions || s.checkingDocuments || s.checkingBackground;
  const bool somethingKnown = !s.applicationPermissions.isEmpty() || !s.desktopPermissions.isEmpty() ||
                              s.documentsGranted || s.desktopCapability || s.commandsCapability;
  if (readinessBusy) {
    result.title = somethingKnown ? QStringLiteral("最近检查通过 · 复查中") : QStringLiteral("正在检查权限");
  } else {
    result.title = QStringLiteral("当前检查通过");
  }
  result.meterLabel = QStringLiteral("当前检查通过 %1 项，共 %2 项").arg(result.passed).arg(Readiness::total);
  result.count = QStringLiteral("%1/%2").arg(result.passed).arg(Readiness::total);
  return result;
}

RecheckLook recheckLook(const PermissionSnapshot& state, bool updating, bool savingToolPrivacy) {
  RecheckLook look;
  const bool isBusy = busy(state);
  if (isBusy || updating) {
    look.enabled = false;
    look.alpha = 0.48;
  } else {
    look.enabled = !savingToolPrivacy;
    look.alpha = savingToolPrivacy ? 0.48 : 1.0;
  }
  look.title = isBusy ? QStringLiteral("刷新中…") : QStringLiteral("刷新权限");
  return look;
}

RowLook permissionRowLook(PermissionRowKind kind, TriState value, bool pending, bool checkRunning) {
  const bool documentsRow = kind == PermissionRowKind::documents;
  const QString name = kind == PermissionRowKind::accessibility   ? QStringLiteral("辅助功能")
                       : kind == PermissionRowKind::screenCapture ? QStringLiteral("屏幕录制（共享屏幕）")
                                                                  : QStringLiteral("文稿目录");
  RowLook look;
  if (value == true) {
    look.status = documentsRow ? QStringLiteral("已授权") : QStringLiteral("已开启");
  } else if (value == false) {
    look.status = documentsRow ? QStringLiteral("未授权") : QStringLiteral("未开启");
  } else {
    look.status = pending ? QStringLiteral("正在检查…") : QStringLiteral("待确认");
  }
  look.confirmed = value == true;
  const QString action =
      documentsRow && value != true ? QStringLiteral("点击授权…") : QStringLiteral("前往设置…");
  look.accessibilityLabel =
      name + "：" + look.status + (value.has_value() && checkRunning ? kRecheckSuffix : QString()) + " · " + action;
  look.toolTip = QStringLiteral("查看并设置 Halvix App 的") + name + QStringLiteral("权限；桌面辅助进程和已有后台会话需分别检查");
  return look;
}

QString capabilityName(Capability capability) {
  return capability == Capability::desktop ? QStringLiteral("桌面控制") : QStringLiteral("命令执行");
}

QString capabilityKey(Capability capability) {
  return capability == Capability::desktop ? QStringLiteral("desktop") : QStringLiteral("commands");
}

CapabilityLook capabilityLook(Capability capability, TriState value, const PermissionSnapshot& s, bool updating) {
  const bool desktop = capability == Capability::desktop;
  CapabilityLook look;
  QString action;
  if (!value) {
    look.status = s.checkingBackground && s.backgroundCheckTimedOut ? QStringLiteral("检查未结束")
                  : s.checkingBackground                            ? QStringLiteral("正在检查…")
                                                                    : QStringLiteral("待确认");
    action = QStringLiteral("重新检查…");
  } else if (*value) {
    action = QStringLiteral("查看状态…");
    if (desktop && s.desktopConsentStatus == QStringLiteral("failed")) {
      look.status = QStringLiteral("授权失败");
    } else if (desktop && consentWaiting(s)) {
      look.status = QStringLiteral("待系统确认");
    } else {
      look.status = QStringLiteral("已开启");
      look.confirmed = true;
    }
  } else {
    look.status = QStringLiteral("未开启");
    action = QStringLiteral("点击开启…");
  }
  look.switchEnabled = !updating && !s.checkingBackground && value.has_value();
  look.accessibilityLabel = capabilityName(capability) + "：" + look.status +
                            (s.checkingBackground && value.has_value() ? kRecheckSuffix : QString()) + " · " + action;
  if (value != false) {
    look.toolTip = desktop ? QStringLiteral("桌面控制能力；系统权限与后台连接分别验证，已开启不代表当前会话已获授权")
                           : QStringLiteral("命令执行能力；按当前 OS 用户权限运行，需与桌面控制分别授权");
  } else {
    look.toolTip = desktop ? QStringLiteral("开启后，已授权的云端会话可以打开并操作这台 Mac 上的 App；会先检查任务、会话和回执，再短暂重启后台")
                           : QStringLiteral("开启后，已授权的云端会话可以以当前 macOS 用户权限运行命令、构建和测试；目录授权不是 shell 沙箱");
  }
  return look;
}

QString toggleValueText(TriState value) {
  if (!value) return QStringLiteral("状态待确认");
  return *value ? QStringLiteral("已开启") : QStringLiteral("未开启");
}
