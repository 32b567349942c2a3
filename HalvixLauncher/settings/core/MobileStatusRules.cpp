#include "settings/core/MobileStatusRules.h"

namespace {

const QString kPaused = QStringLiteral("查看已暂停");
const QString kUnfinished = QStringLiteral("检查未结束");
const QString kChecking = QStringLiteral("正在检查…");
const QString kUnknown = QStringLiteral("待确认");
const QString kRechecking = QStringLiteral("（上次检查，正在复查）");

bool pastWatchdog(const MobileRenderInputs& in) { return in.checking && in.checkTimedOut; }

std::optional<QJsonObject> part(const MobileRenderInputs& in, bool ios) {
  if (!in.status) return std::nullopt;
  return ios ? in.status->ios : in.status->android;
}

QList<QJsonObject> objectsOf(const QJsonArray& array) {
  QList<QJsonObject> objects;
  for (const QJsonValue& value : array) {
    if (value.isObject()) objects << value.toObject();
  }
  return objects;
}

QStringList textsOf(const QJsonArray& array) {
  QStringList texts;
  for (const QJsonValue& value : array) {
    if (value.isString()) texts << value.toString();
  }
  return texts;
}

}  // namespace

const QStringList& mobileItemKeys() {
  static const QStringList keys{QStringLiteral("xcode"), QStringLiteral("ios"), QStringLiteral("android")};
  return keys;
}

MobileStatus MobileStatus::read(const QJsonObject& reply) {
  return {reply::object(reply, QStringLiteral("ios")), reply::object(reply, QStringLiteral("android"))};
}

QList<QJsonObject> MobileStatus::devices() const {
  if (!ios) return {};
  return objectsOf(reply::array(*ios, QStringLiteral("devices")).value_or(QJsonArray{}));
}

QStringList MobileStatus::availableIOSVersions() const {
  if (!ios) return {};
  return textsOf(reply::array(*ios, QStringLiteral("availableIOSVersions")).value_or(QJsonArray{}));
}

std::optional<QStringList> MobileStatus::avds() const {
  if (!android) return std::nullopt;
  const auto array = reply::array(*android, QStringLiteral("avds"));
  if (!array) return std::nullopt;
  return textsOf(*array);
}

std::optional<QList<QJsonObject>> MobileStatus::runningEmulators() const {
  if (!android) return std::nullopt;
  const auto array = reply::array(*android, QStringLiteral("runningEmulators"));
  if (!array) return std::nullopt;
  return objectsOf(*array);
}

int MobileStatus::bootedCount() const {
  int count = 0;
  for (const QJsonObject& device : devices()) count += reply::textOr(device, QStringLiteral("state")) == QLatin1String("Booted");
  return count;
}

int MobileStatus::attachedCount() const {
  int count = 0;
  for (const QJsonObject& emulator : runningEmulators().value_or(QList<QJsonObject>{}))
    count += reply::textOr(emulator, QStringLiteral("state")) == QLatin1String("device");
  return count;
}

MobileRowLook iosRowLook(const MobileRenderInputs& in) {
  const auto I = part(in, true);
  const bool viewing = in.viewerEnabled.value(QStringLiteral("ios"));
  const MobileStatus status = in.status.value_or(MobileStatus{});
  const QList<QJsonObject> devices = status.devices();
  const int booted = status.bootedCount();
  MobileRowLook look;
  if (!viewing) look.status = kPaused;
  else if (pastWatchdog(in)) look.status = kUnfinished;
  else if (!I) look.status = in.checking ? kChecking : kUnknown;
  else if (!reply::text(*I, QStringLiteral("xcodeVersion"))) look.status = QStringLiteral("未找到 Xcode");
  else if (!reply::isTrue(*I, QStringLiteral("inventoryAvailable"))) look.status = QStringLiteral("版本待确认");
  else if (status.availableIOSVersions().isEmpty()) look.status = QStringLiteral("无可用版本");
  else if (devices.isEmpty()) look.status = QStringLiteral("无可用设备");
  else if (booted > 0) look.status = QStringLiteral("运行中 ") + QString::number(booted);
  else look.status = QStringLiteral("已发现 ") + QString::number(devices.size()) + QStringLiteral(" 台");
  look.confirmed = viewing && booted > 0;
  if (booted > 0) {
    for (const QJsonObject& device : devices) {
      if (reply::textOr(device, QStringLiteral("state")) != QLatin1String("Booted")) continue;
      look.toolTip = reply::textOr(device, QStringLiteral("name"), QStringLiteral("iOS")) + QStringLiteral(" · iOS ") +
                     reply::textOr(device, QStringLiteral("version"), QStringLiteral("版本待确认"));
      break;
    }
  } else {
    look.toolTip = QString::number(devices.size()) + QStringLiteral(" 台设备 · 点击查看版本与唤醒");
  }
  look.accessibilityLabel = QStringLiteral("iOS 模拟器：") + look.status +
                            (I && in.checking && !pastWatchdog(in) ? kRechecking : QString()) +
                            QStringLiteral(" · 查看设备与唤醒");
  return look;
}

QString emulatorVersionText(const std::optional<QString>& emulatorVersion) {
  if (!emulatorVersion) return QStringLiteral("模拟器版本待确认");
  QString text = *emulatorVersion;
  const qsizetype build = text.indexOf(QStringLiteral(" (build_id"));
  if (build >= 0) text.truncate(build);
  return text.replace(QStringLiteral("Android emulator version "), QStringLiteral("模拟器 "));
}

MobileRowLook androidRowLook(const MobileRenderInputs& in) {
  const auto D = part(in, false);
  const bool viewing = in.viewerEnabled.value(QStringLiteral("android"));
  const MobileStatus status = in.status.value_or(MobileStatus{});
  const auto avds = status.avds();
  const auto running = status.runningEmulators();
  const int attached = status.attachedCount();
  MobileRowLook look;
  if (!viewing) look.status = kPaused;
  else if (pastWatchdog(in)) look.status = kUnfinished;
  else if (!D) look.status = in.checking ? kChecking : kUnknown;
  else if (!reply::isTrue(*D, QStringLiteral("adb"))) look.status = QStringLiteral("未找到 ADB");
  else if (!reply::isTrue(*D, QStringLiteral("androidCli"))) look.status = QStringLiteral("未找到 CLI");
  else if (!reply::isTrue(*D, QStringLiteral("emulator"))) look.status = QStringLiteral("未找到模拟器");
  else if (!avds) look.status = QStringLiteral("设备待确认");
  else if (avds->isEmpty()) look.status = QStringLiteral("未发现设备");
  else if (attached > 0) look.status = QStringLiteral("运行中 ") + QString::number(attached);
  else if (!running) look.status = QStringLiteral("运行状态待确认");
  else if (!running->isEmpty()) look.status = QStringLiteral("设备离线");
  else look.status = QStringLiteral("已发现 ") + QString::number(avds->size()) + QStringLiteral(" 台");
  look.confirmed = viewing && attached > 0;
  look.toolTip = QString::number(avds ? avds->size() : 0) + QStringLiteral(" 台设备 · ") +
                 emulatorVersionText(D ? reply::text(*D, QStringLiteral("emulatorVersion")) : std::nullopt);
  look.accessibilityLabel = QStringLiteral("Android 模拟器：") + look.status +
                            (D && in.checking && !pastWatchdog(in) ? kRechecking : QString()) +
                            QStringLiteral(" · 查看设备与唤醒");
  return look;
}

XcodeRowLook xcodeRowLook(const MobileRenderInputs& in) {
  const auto I = part(in, true);
  const auto version = I ? reply::text(*I, QStringLiteral("xcodeVersion")) : std::nullopt;
  XcodeRowLook look;
  if (!in.viewerEnabled.value(QStringLiteral("xcode"))) look.status = kPaused;
  else if (in.requestingXcodePermission) look.status = QStringLiteral("请求中…");
  else if (!I) look.status = in.checking ? kChecking : kUnknown;
  else if (!version) look.status = QStringLiteral("未找到 Xcode");
  else if (!reply::isTrue(*I, QStringLiteral("xcodeBridge"))) look.status = QStringLiteral("未找到桥接");
  else if (in.xcodePermissionRequested) look.status = QStringLiteral("授权待验证");
  else look.status = QStringLiteral("已发现 · 待验证");
  look.accessibilityHelp = version ? *version + QStringLiteral(" · 代理与项目授权需单独验证")
                                   : QStringLiteral("查看 Xcode 版本和代理授权");
  look.accessibilityLabel = QStringLiteral("Xcode：") + look.status + QStringLiteral(" · 查看详情与唤醒…");
  return look;
}

QString mobileHint(const MobileRenderInputs& in) {
  QString first;
  if (in.checking) {
    first = pastWatchdog(in) ? QStringLiteral("本次环境检查尚未结束")
            : in.status      ? QStringLiteral("正在重新检查 iOS 与 Android 环境，列表显示上次结果")
                             : QStringLiteral("正在检查 iOS 与 Android 环境");
  } else {
    const QStringList versions = in.status ? in.status->availableIOSVersions() : QStringList{};
    first = versions.isEmpty() ? QStringLiteral("iOS 版本未确认")
                               : QStringLiteral("Xcode 可用 iOS 版本：") + versions.join(QStringLiteral("、"));
  }
  QString pairing;
  if (in.pairingAccountState == QLatin1String("UNPAIRED")) pairing = QStringLiteral("此 Mac 尚未配对，远程任务不可用。");
  else if (in.pairingAccountState == QLatin1String("ACCOUNT_INACTIVE")) pairing = QStringLiteral("配对账户不可用。");
  return first + QStringLiteral("。") + pairing +
         QStringLiteral("状态查看不代表后台已获授权；关闭查看不会关闭应用、设备或现有任务。");
}
