#pragma once
// Switching desktop control and command execution through the backend: the argument vectors, the dialog texts
// and what a reply makes of the capability, the lifecycle status line and the four checks.
#include "settings/core/PermissionTexts.h"

#include <QStringList>

#include <cstdint>
#include <optional>

// "app-control" "--action" "enable-desktop" (or "disable-commands", …).
QStringList capabilitySwitchArguments(Capability capability, bool enable);

// What one reply means.
struct CapabilitySwitchResult {
  // The capability's new value, or none to keep the old one.
  TriState newValue;
  // The lifecycle status line's text on success.
  std::optional<QString> statusText;
  // A failure shown through the lifecycle's error line.
  std::optional<QString> errorCode;
  // Run the four checks afterwards.
  bool runChecks = false;
};
CapabilitySwitchResult capabilitySwitchResult(Capability capability, bool enable, std::int32_t status,
                                              const std::optional<QJsonObject>& reply, const QString& code);

// The progress line while the command runs.
QString capabilitySwitchProgress(Capability capability, bool enable);

struct CapabilityDialogText {
  QString symbol, title, primary, secondary, message;
  bool amber = false;
};
// Asking to switch on (`alreadyOn` false), the already-on explanation (`alreadyOn` true), and asking to switch off.
CapabilityDialogText capabilityEnableDialog(Capability capability, bool alreadyOn);
CapabilityDialogText capabilityDisableDialog(Capability capability);

// The status line's text while the background status is still being checked, and while the state is unknown.
QString capabilityWaitText(Capability capability);
QString capabilityCheckingText(Capability capability);

// The help dialog of the permission section.
CapabilityDialogText permissionActivationHelp();
