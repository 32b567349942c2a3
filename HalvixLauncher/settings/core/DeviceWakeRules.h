#pragma once
// Waking an iOS simulator or an Android virtual device, opening the selected Xcode or its simulator
// application, the device dialog's item texts, and the Xcode authorisation's request folder. Nothing here runs a
// tool: the decisions say what to run, and missing or implausible inventory data never starts one.
#include "settings/core/MobileStatusRules.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace wake_text {
inline const QString identityUnknown = QStringLiteral("设备身份或状态待确认，请先重新检查。");
inline const QString androidMissing = QStringLiteral("未找到 Android CLI 或所选设备，请先重新检查。");
inline const QString emulatorRunning =
    QStringLiteral("已有模拟器运行或 ADB 状态待确认；请在 Android Studio 中选择设备，避免重复启动。");
inline const QString waking = QStringLiteral("正在唤醒所选设备；请等待结果，不要重复启动。");
inline const QString stillWaking = QStringLiteral("唤醒仍在执行，结果待确认；请勿重复启动。");
inline const QString woken = QStringLiteral("唤醒请求已完成，正在复查设备状态。");
inline const QString notConfirmed = QStringLiteral("唤醒未确认，请检查设备状态后再操作。");
inline const QString chooseDevice = QStringLiteral("请先选择要唤醒的设备。");
inline const QString xcodeMissing = QStringLiteral("未找到所选 Xcode，请检查 xcode-select。");
inline const QString openFailed = QStringLiteral("无法打开所选应用，请检查安装及系统提示。");
inline const QString simulatorMissing = QStringLiteral("未找到模拟器窗口，请检查 Xcode 安装。");
inline const QString xcodeAppMissing = QStringLiteral("未找到所选 Xcode 应用。");
QString otherState(const QString& state);
}  // namespace wake_text

inline const QString kAndroidStudioBundleIdentifier = QStringLiteral("com.google.android.studio");

struct WakeDecision {
  enum class Kind { hint, openSimulator, runTool, openAndroidStudio };
  Kind kind = Kind::hint;
  QString hint;
  QString executable;
  QStringList arguments;
};

// `device` is one entry of "devices".
WakeDecision iosWake(const QJsonObject& device, const QString& xcrunPath);
// `toolIsSafe` tells whether the Android CLI may be run (see safeToolFile).
WakeDecision androidWake(const std::optional<QJsonObject>& android, const QString& avd,
                         const std::function<bool(const QString&)>& toolIsSafe);

// A regular executable file owned by this user or root and writable by nobody else.
bool safeToolFile(const QString& path);

// Where to look for the selected Xcode (false) or its simulator application (true), in order; none when the
// developer directory is missing or not an application's "Contents/Developer" once normalised.
std::optional<QStringList> xcodeApplicationCandidates(const std::optional<QJsonObject>& ios, bool simulator);

// The device dialog of an item ("ios" or "android").
struct DeviceDialog {
  QString title, message;
  QStringList items;  // without the leading "请选择设备"
};
DeviceDialog deviceDialog(const QString& key, const std::optional<MobileStatus>& status);
inline const QString kChooseDeviceItem = QStringLiteral("请选择设备");

// The Xcode dialog's message.
QString xcodeDialogMessage(const std::optional<MobileStatus>& status);

// Makes "halvix-xcode-permission-<uuid>" inside `base` with mode 0700, refusing a base that is a symbolic link
// and never following one; the new folder's path, or none.
std::optional<QString> makeXcodeRequestFolder(const QString& base);

namespace xcode_text {
inline const QString folderFailed = QStringLiteral("无法创建 Xcode 授权请求目录，请检查本机临时目录。");
inline const QString requesting = QStringLiteral("正在请求 Xcode 授权；如出现提示，请在 Xcode 中确认。");
inline const QString answered = QStringLiteral(
    "Xcode 已响应所选项目的请求。代理和目录授权以 Xcode 中的设置为准；后台能否操作模拟器仍需通过实际任务验证。");
inline const QString unconfirmed = QStringLiteral(
    "Xcode 请求尚未确认。请检查 Xcode 中的代理授权、项目目录授权和项目打开状态；若请求已发出，先核对结果再重试。"
    "后台访问仍需通过实际任务验证。");
}  // namespace xcode_text

QStringList xcodeAuthoriseArguments(const QString& projectPath, const QString& folder);
