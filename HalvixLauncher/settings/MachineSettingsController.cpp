#include "settings/MachineSettingsController.h"

MachineSettingsController::MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams,
                                                     BrowserSeams browserSeams)
    : PlaceholderMachineSettings(host),
      permissionSection(std::make_unique<PermissionsController>(host, std::move(seams))),
      browserSeams(std::move(browserSeams)) {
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
  // The other rows still read as being checked until their pages land.
  PlaceholderMachineSettings::showPermissions(document, pending);
  permissionSection->showPermissions(pending);
  permissionSection->showDesktopCapability();
  permissionSection->showCommandsCapability();
}

