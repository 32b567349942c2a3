#pragma once
// What the permission section shows for a given state: the permission rows, the capability rows, the one-line
// hint (first matching row of sixteen wins), the readiness meter and the recheck button.
#include "settings/core/PermissionHostCheck.h"
#include "shell/core/ShellTexts.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Everything the hint and readiness are computed from.
struct PermissionSnapshot {
  PermissionMap applicationPermissions, desktopPermissions;
  TriState documentsGranted, desktopCapability, commandsCapability;
  bool checkingApplicationPermissions = false, checkingPermissions = false, checkingDocuments = false,
       checkingBackground = false, checkingToolPrivacy = false;
  bool permissionCheckTimedOut = false, documentsCheckTimedOut = false, backgroundCheckTimedOut = false,
       toolPrivacyCheckTimedOut = false;
  bool backgroundOperationPending = false;
  std::optional<QString> backgroundState;
  std::optional<QJsonObject> backgroundPermissions;
  bool desktopConsentPending = false;
  std::optional<QString> desktopConsentStatus;
  bool permissionSettingsVisited = false;
};

// The hint row (1 to 16) and its text.
int permissionHintRow(const PermissionSnapshot& state);
QString permissionHintText(int row);

struct Readiness {
  int passed = 0;
  static constexpr int total = 5;
  // Items in order: accessibility, screen capture, Documents, desktop control, command execution.
  bool items[5] = {};
  QString title, meterLabel, count;
  bool complete() const { return passed == total; }
};
Readiness readiness(const PermissionSnapshot& state);
// What the flight home's readiness rows are computed from.
ReadinessInputs readinessInputs(const PermissionSnapshot& state);

struct RecheckLook {
  bool enabled = true;
  double alpha = 1.0;
  QString title;
};
RecheckLook recheckLook(const PermissionSnapshot& state, bool updating, bool savingToolPrivacy);

struct RowLook {
  QString status;
  bool confirmed = false;
  QString accessibilityLabel, toolTip;
};
enum class PermissionRowKind { accessibility, screenCapture, documents };
// `pending` is the pending or check-starting form; `checkRunning` is that row's check.
RowLook permissionRowLook(PermissionRowKind kind, TriState value, bool pending, bool checkRunning);

enum class Capability { desktop, commands };
QString capabilityName(Capability capability);
QString capabilityKey(Capability capability);
struct CapabilityLook : RowLook {
  bool switchEnabled = false;
};
CapabilityLook capabilityLook(Capability capability, TriState value, const PermissionSnapshot& state, bool updating);

// A switch's accessibility value.
QString toggleValueText(TriState value);
