#pragma once
// The machine settings area: the permission and capability section now, the redaction, mobile and browser pages
// as they land (their placeholders answer until then). Each page's controller lives beside this one; this class
// only routes the area's calls to them.
#include "settings/PermissionsController.h"
#include "shell/PlaceholderAreas.h"

#include <memory>

class MachineSettingsController : public PlaceholderMachineSettings {
 public:
  MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams);

  PermissionsController& permissions() { return *permissionSection; }

  void showPermissions(const std::optional<QJsonObject>& document, bool pending) override;
  void showDesktopCapability() override { permissionSection->showDesktopCapability(); }
  void showCommandsCapability() override { permissionSection->showCommandsCapability(); }
  void updatePermissionHint() override { permissionSection->updatePermissionHint(); }
  StatusLineInputs statusLineInputs() const override { return permissionSection->statusLineInputs(); }

  void refreshDocuments(bool userInitiated) override { permissionSection->refreshDocuments(userInitiated); }
  void refreshDesktopPermissions() override { permissionSection->refreshDesktopPermissions(); }
  void stopPermissionMonitor() override { permissionSection->stopPermissionMonitor(); }
  void closePermissionGuide() override { permissionSection->closePermissionGuide(); }
  void workspaceAppActivated(const QString& bundleIdentifier) override {
    permissionSection->workspaceAppActivated(bundleIdentifier);
  }
  void workspaceAppTerminated(const QString& bundleIdentifier) override {
    permissionSection->workspaceAppTerminated(bundleIdentifier);
  }

  void recheckPermissions() override { permissionSection->recheckPermissions(); }
  void openAccessibilitySettings() override { permissionSection->openAccessibilitySettings(); }
  void openScreenCaptureSettings() override { permissionSection->openScreenCaptureSettings(); }
  void requestDocuments() override { permissionSection->requestDocuments(); }
  void enableDesktopCapability() override { permissionSection->enableDesktopCapability(); }
  void enableCommandsCapability() override { permissionSection->enableCommandsCapability(); }
  void togglePermission(int tag) override { permissionSection->togglePermission(tag); }
  void showPermissionActivationHelp() override { permissionSection->showPermissionActivationHelp(); }

 private:
  std::unique_ptr<PermissionsController> permissionSection;
};
