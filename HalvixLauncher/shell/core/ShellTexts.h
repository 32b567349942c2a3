#pragma once
// Texts and small presentation rules of the window shell: the relay indicator, the settings page's status
// line and the five readiness checks handed to the flight home.
#include "kit/core/DynamicColor.h"
#include "shell/core/FlightRelayState.h"

#include <QMap>
#include <QString>

#include <array>
#include <optional>

struct RelayPresentation {
  QString label;
  DynColor dot;
};
RelayPresentation relayPresentation(FlightRelayState state);

// The non-empty ones of the two messages, joined with " · ".
QString composeStatusLine(const QString& permissionMessage, const QString& actionMessage);

// What the readiness checks are computed from (the machine settings' state).
struct ReadinessInputs {
  QMap<QString, bool> applicationPermissions;
  QMap<QString, bool> desktopPermissions;
  std::optional<bool> documentsGranted;
  std::optional<bool> desktopCapability;
  std::optional<bool> commandsCapability;
  bool desktopConsentPending = false;
  std::optional<QString> desktopConsentStatus;
};

// Accessibility, Screen Recording, Documents, desktop control, command execution.
using ReadinessChecks = std::array<bool, 5>;
ReadinessChecks readinessChecks(const ReadinessInputs& inputs);

namespace ShellText {
inline constexpr const char* title = "Halvix";
inline constexpr const char* sandboxTitle = "Halvix · 模拟";
inline constexpr const char* previewTitle = "Halvix · 本地模拟预览";
inline constexpr const char* accountPending = "账号待确认";
inline constexpr const char* requestPairingReason = "请使用配对码连接这台 Mac。";
inline constexpr const char* unpaired = "UNPAIRED";
inline constexpr const char* previewCode = "000 000";
inline constexpr const char* previewCountdown = "剩余 09:59 · 只能输入一次";
inline constexpr const char* previewStatus = "等待浏览器批准。";
}  // namespace ShellText
