#include "settings/MachineSettingsController.h"

MachineSettingsController::MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams,
                                                     MobileDeviceSeams mobileSeams)
    : PlaceholderMachineSettings(host) {
  std::shared_ptr<CheckScheduler> scheduler = seams.scheduler ? seams.scheduler : CheckScheduler::standard();
  seams.scheduler = scheduler;
  permissionSection = std::make_unique<PermissionsController>(host, std::move(seams));
  privacySection = std::make_unique<ToolPrivacyController>(host, *scheduler);
  if (!mobileSeams.scheduler) mobileSeams.scheduler = scheduler;
  mobileSection = std::make_unique<MobileDevicesController>(
      host, std::move(mobileSeams), *scheduler, [this, &host](const QString& text) {
        permissionSection->actionStatusMessage = text;
        host.renderStatusMessage();
      });
}

void MachineSettingsController::showPermissions(const std::optional<QJsonObject>& document, bool pending) {
  PlaceholderMachineSettings::showPermissions(document, pending);
  permissionSection->showPermissions(pending);
  permissionSection->showDesktopCapability();
  permissionSection->showCommandsCapability();
}

MachineSettingsArea::ToolPrivacyProgress MachineSettingsController::toolPrivacyProgress() const {
  const ToolPrivacyFlow& flow = privacySection->state();
  return {flow.checkingToolPrivacy, flow.toolPrivacyCheckTimedOut, flow.savingToolPrivacy};
}

void MachineSettingsController::stopPermissionMonitor() {
  // Closing the main window also closes the drag guide.
  permissionSection->closePermissionGuide();
  permissionSection->stopPermissionMonitor();
}
