#include "settings/MachineSettingsController.h"

MachineSettingsController::MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams,
                                                     BrowserSeams browserSeams, MobileDeviceSeams mobileSeams)
    : PlaceholderMachineSettings(host), browserSeams(std::move(browserSeams)) {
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
  if (!this->browserSeams.scheduler) this->browserSeams.scheduler = CheckScheduler::standard();
  browserSection = std::make_unique<BrowserConnectionsController>(
      host, *permissionSection, this->browserSeams,
      [this] { return chromeSection ? chromeSection->connection().chromeExtensionFeedback : std::nullopt; },
      [this] {
        if (chromeSection) chromeSection->showChromeExtensionStatus();
      });
  chromeSection = std::make_unique<ChromeExtensionController>(host, *permissionSection, this->browserSeams, *browserSection);
}

// The Chrome section refers to the browser section: it goes first.
MachineSettingsController::~MachineSettingsController() {
  chromeSection.reset();
  browserSection.reset();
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
