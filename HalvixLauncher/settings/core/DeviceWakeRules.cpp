#include "settings/core/DeviceWakeRules.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString wake_text::otherState(const QString& state) {
  return QStringLiteral("设备状态为 ") + state + QStringLiteral("，请等待后重新检查。");
}

namespace {

WakeDecision hint(const QString& text) { return {WakeDecision::Kind::hint, text, {}, {}}; }

}  // namespace

WakeDecision iosWake(const QJsonObject& device, const QString& xcrunPath) {
  const auto id = reply::text(device, QStringLiteral("id"));
  const auto state = reply::text(device, QStringLiteral("state"));
  if (!id || QUuid::fromString(*id).isNull() || !state) return hint(wake_text::identityUnknown);
  if (*state == QLatin1String("Booted")) return {WakeDecision::Kind::openSimulator, {}, {}, {}};
  if (*state == QLatin1String("Shutdown")) {
    return {WakeDecision::Kind::runTool, {}, xcrunPath, {QStringLiteral("simctl"), QStringLiteral("boot"), *id}};
  }
  return hint(wake_text::otherState(*state));
}

WakeDecision androidWake(const std::optional<QJsonObject>& android, const QString& avd,
                         const std::function<bool(const QString&)>& toolIsSafe) {
  if (!android) return hint(wake_text::androidMissing);
  const auto avds = reply::array(*android, QStringLiteral("avds"));
  const auto cli = reply::text(*android, QStringLiteral("androidCliPath"));
  bool listed = false;
  if (avds) {
    for (const QJsonValue& name : *avds) listed = listed || (name.isString() && name.toString() == avd);
  }
  // A name beginning with "-" would read as an option of the tool.
  if (!listed || avd.startsWith(QLatin1Char('-')) || !cli || !cli->startsWith(QLatin1Char('/')) || !toolIsSafe(*cli))
    return hint(wake_text::androidMissing);
  const auto running = reply::array(*android, QStringLiteral("runningEmulators"));
  if (running && running->isEmpty()) {
    return {WakeDecision::Kind::runTool, {}, *cli, {QStringLiteral("emulator"), QStringLiteral("start"), avd}};
  }
  return {WakeDecision::Kind::openAndroidStudio, wake_text::emulatorRunning, {}, {}};
}

bool safeToolFile(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  if (info.st_uid != ::getuid() && info.st_uid != 0) return false;
  return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

std::optional<QStringList> xcodeApplicationCandidates(const std::optional<QJsonObject>& ios, bool simulator) {
  if (!ios) return std::nullopt;
  const auto directory = reply::text(*ios, QStringLiteral("developerDirectory"));
  if (!directory || !directory->startsWith(QLatin1Char('/'))) return std::nullopt;
  // "/A/Xcode.app/Contents/Developer/../Developer" and a trailing "/" must not slip past the check.
  const QString developer = QDir::cleanPath(*directory);
  if (!developer.endsWith(QStringLiteral(".app/Contents/Developer"))) return std::nullopt;
  const QString contents = QFileInfo(developer).path();
  if (simulator) {
    return QStringList{contents + QStringLiteral("/Applications/DeviceHub.app"),
                       developer + QStringLiteral("/Applications/Simulator.app")};
  }
  return QStringList{QFileInfo(contents).path()};
}

DeviceDialog deviceDialog(const QString& key, const std::optional<MobileStatus>& status) {
  DeviceDialog dialog;
  const MobileStatus inventory = status.value_or(MobileStatus{});
  if (key == QLatin1String("ios")) {
    dialog.title = QStringLiteral("iOS 模拟器");
    for (const QJsonObject& device : inventory.devices()) {
      const QString id = reply::textOr(device, QStringLiteral("id"));
      dialog.items << reply::textOr(device, QStringLiteral("name"), QStringLiteral("iOS")) + QStringLiteral(" · iOS ") +
                          reply::textOr(device, QStringLiteral("version"), QStringLiteral("?")) + QStringLiteral(" · ") +
                          reply::textOr(device, QStringLiteral("state"), QStringLiteral("待确认")) + QStringLiteral(" · ") +
                          (reply::text(device, QStringLiteral("id")) ? id.right(6) : QStringLiteral("待确认"));
    }
    dialog.message = dialog.items.isEmpty() ? QStringLiteral("没有发现可用设备。请检查 Xcode 与已安装的 iOS 运行时。")
                                            : QStringLiteral("选择设备后唤醒；不会关闭其他模拟器。后台授权仍需实际任务验证。");
    return dialog;
  }
  dialog.title = QStringLiteral("Android 模拟器");
  QMap<QString, QString> versions;
  if (inventory.android) {
    if (const auto map = reply::object(*inventory.android, QStringLiteral("avdVersions"))) {
      bool allTexts = true;
      for (auto entry = map->begin(); entry != map->end(); ++entry) allTexts = allTexts && entry.value().isString();
      if (allTexts) {
        for (auto entry = map->begin(); entry != map->end(); ++entry) versions.insert(entry.key(), entry.value().toString());
      }
    }
  }
  for (const QString& name : inventory.avds().value_or(QStringList{}))
    dialog.items << name + QStringLiteral(" · ") + versions.value(name, QStringLiteral("版本待确认"));
  const auto version = inventory.android ? reply::text(*inventory.android, QStringLiteral("emulatorVersion")) : std::nullopt;
  dialog.message = dialog.items.isEmpty()
                       ? QStringLiteral("没有发现 Android 虚拟设备。请检查 SDK、模拟器及 AVD 配置。")
                       : version.value_or(QStringLiteral("模拟器版本待确认")) +
                             QStringLiteral("。选择设备后唤醒；不会关闭其他模拟器。");
  return dialog;
}

QString xcodeDialogMessage(const std::optional<MobileStatus>& status) {
  const std::optional<QJsonObject> ios = status ? status->ios : std::nullopt;
  const QString version = ios ? reply::textOr(*ios, QStringLiteral("xcodeVersion"), QStringLiteral("未找到所选 Xcode"))
                              : QStringLiteral("未找到所选 Xcode");
  const QString bridge = ios && reply::isTrue(*ios, QStringLiteral("xcodeBridge")) ? QStringLiteral("已发现 Xcode MCP 桥接")
                                                                                  : QStringLiteral("未发现 Xcode MCP 桥接");
  return version + QStringLiteral(" · ") + bridge +
         QStringLiteral("。代理及项目权限需要在 Xcode 中确认，实际后台连接需通过任务验证。");
}

std::optional<QString> makeXcodeRequestFolder(const QString& base) {
  // The base itself must be a real directory of ours, not a link someone left in its place.
  const QByteArray basePath = QFile::encodeName(base);
  const int baseFd = ::open(basePath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (baseFd < 0) return std::nullopt;
  struct stat info {};
  const bool ours = ::fstat(baseFd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
  const QString name = QStringLiteral("halvix-xcode-permission-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  const bool made = ours && ::mkdirat(baseFd, QFile::encodeName(name).constData(), 0700) == 0;
  if (made) ::fchmodat(baseFd, QFile::encodeName(name).constData(), 0700, 0);
  ::close(baseFd);
  if (!made) return std::nullopt;
  return base + QLatin1Char('/') + name;
}

QStringList xcodeAuthoriseArguments(const QString& projectPath, const QString& folder) {
  return {QStringLiteral("mobile-xcode"), QStringLiteral("--action"), QStringLiteral("authorize"),
          QStringLiteral("--file"), projectPath, QStringLiteral("--folder"), folder};
}
