#pragma once
// The development-environment inventory ("mobile-status") as the settings page shows it: the Xcode, iOS
// simulator and Android emulator rows' status texts, tool tips and accessibility texts, and the hint below them.
// A member of another type takes its default (an absent object, an empty list, not true).
#include "shell/core/ReplyFields.h"

#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The three items, in the page's order; an item's switch tag is its index here.
const QStringList& mobileItemKeys();

struct MobileStatus {
  std::optional<QJsonObject> ios, android;

  static MobileStatus read(const QJsonObject& reply);
  // "devices" (objects only), "availableIOSVersions" (texts only), "avds" (texts only, none unless an array),
  // "runningEmulators" (objects only, none unless an array).
  QList<QJsonObject> devices() const;
  QStringList availableIOSVersions() const;
  std::optional<QStringList> avds() const;
  std::optional<QList<QJsonObject>> runningEmulators() const;
  int bootedCount() const;
  int attachedCount() const;
};

struct MobileRenderInputs {
  std::optional<MobileStatus> status;
  QMap<QString, bool> viewerEnabled;
  bool checking = false, checkTimedOut = false;
  bool requestingXcodePermission = false, xcodePermissionRequested = false;
  // "UNPAIRED", "ACCOUNT_INACTIVE", or anything else (no sentence).
  QString pairingAccountState;
};

struct MobileRowLook {
  QString status;
  bool confirmed = false;
  QString toolTip, accessibilityLabel;
};

struct XcodeRowLook {
  QString status, accessibilityHelp, accessibilityLabel;
};

MobileRowLook iosRowLook(const MobileRenderInputs& in);
MobileRowLook androidRowLook(const MobileRenderInputs& in);
XcodeRowLook xcodeRowLook(const MobileRenderInputs& in);
QString mobileHint(const MobileRenderInputs& in);
// "Android emulator version 35.2.10.0 (build_id …)" → "模拟器 35.2.10.0"; none gives "模拟器版本待确认".
QString emulatorVersionText(const std::optional<QString>& emulatorVersion);

inline const QString kXcodeRowToolTip =
    QStringLiteral("查看所选 Xcode 的版本，并可唤醒或请求项目授权；后台访问需单独验证");
