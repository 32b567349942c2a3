#include "settings/MachineSettingsController.h"

MachineSettingsController::MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams)
    : PlaceholderMachineSettings(host), permissionSection(std::make_unique<PermissionsController>(host, std::move(seams))) {}

void MachineSettingsController::showPermissions(const std::optional<QJsonObject>& document, bool pending) {
  // The other rows still read as being checked until their pages land.
  PlaceholderMachineSettings::showPermissions(document, pending);
  permissionSection->showPermissions(pending);
  permissionSection->showDesktopCapability();
  permissionSection->showCommandsCapability();
}

