#include "shell/core/ShellTexts.h"

#include "kit/core/FlightTheme.h"

RelayPresentation relayPresentation(FlightRelayState state) {
  switch (state) {
    case FlightRelayState::idle: return {QStringLiteral("等待连接"), FlightTheme::text3};
    case FlightRelayState::searching: return {QStringLiteral("正在发现"), FlightTheme::accent};
    case FlightRelayState::connected: return {QStringLiteral("中继已连接"), FlightTheme::ok};
    case FlightRelayState::reconnecting: return {QStringLiteral("正在重连"), FlightTheme::warn};
    case FlightRelayState::offline: return {QStringLiteral("中继已关闭"), FlightTheme::text3};
  }
  return {QStringLiteral("等待连接"), FlightTheme::text3};
}

QString composeStatusLine(const QString& permissionMessage, const QString& actionMessage) {
  QStringList parts;
  for (const QString& message : {permissionMessage, actionMessage}) {
    if (!message.isEmpty()) parts << message;
  }
  return parts.join(QStringLiteral(" · "));
}

ReadinessChecks readinessChecks(const ReadinessInputs& in) {
  const auto both = [&](const QString& key) {
    return in.applicationPermissions.value(key, false) && in.desktopPermissions.value(key, false);
  };
  const QString consent = in.desktopConsentStatus.value_or(QString());
  const bool consentAcceptable = !in.desktopConsentPending && consent != QLatin1String("requested") &&
                                 consent != QLatin1String("awaiting_user") && consent != QLatin1String("failed");
  return {both(QStringLiteral("accessibility")), both(QStringLiteral("screenCapture")),
          in.documentsGranted == true, consentAcceptable && in.desktopCapability == true,
          in.commandsCapability == true};
}
