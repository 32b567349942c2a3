#pragma once
// What the machine settings area reports for the flight home's readiness rows (MachineSettingsArea's
// readinessSettings); the rows' rules are the flight home's (home/core/FlightReadiness.h).
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// What the settings areas know beyond the permission checks; absent where nothing has been read yet.
struct FlightReadinessSettingsState {
  bool checkingPermissions = false;
  bool checkingDocuments = false;
  std::optional<bool> toolPrivacyEnabled;
  std::optional<QMap<QString, bool>> toolPrivacyCategories;
  bool checkingToolPrivacy = false;
  std::optional<bool> chromeExtensionConnected;
  bool checkingChromeExtension = false;
  std::optional<QJsonObject> browserConnectionStatus;
  bool checkingBrowserStatus = false;
};
