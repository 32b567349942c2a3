#pragma once
// The machine settings area: the permission and capability section, the tool-result redaction row and page,
// and the Xcode and mobile device rows; the browser rows' placeholder answers until they land. Each page's
// controller lives beside this one; this class only routes the area's calls to them.
#include "settings/MobileDevicesController.h"
#include "settings/PermissionsController.h"
#include "settings/ToolPrivacyController.h"
#include "shell/PlaceholderAreas.h"

#include <memory>

class MachineSettingsController : public PlaceholderMachineSettings {
 public:
  MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams,
                            MobileDeviceSeams mobileSeams = MobileDeviceSeams::standard());

  PermissionsController& permissions() { return *permissionSection; }
  ToolPrivacyController& toolPrivacy() { return *privacySection; }
  MobileDevicesController& mobileDevices() { return *mobileSection; }

  void showPermissions(const std::optional<QJsonObject>& document, bool pending) override;
  void showDesktopCapability() override { permissionSection->showDesktopCapability(); }
  void showCommandsCapability() override { permissionSection->showCommandsCapability(); }
  void updatePermissionHint() override { permissionSection->updatePermissionHint(); }
  StatusLineInputs statusLineInputs() const override { return permissionSection->statusLineInputs(); }

  void refreshDocuments(bool userInitiated) override { permissionSection->refreshDocuments(userInitiated); }
  void refreshDesktopPermissions() override { permissionSection->refreshDesktopPermissions(); }
  void stopPermissionMonitor() override;

  void recheckPermissions() override { permissionSection->recheckPermissions(); }
  void openAccessibilitySettings() override { permissionSection->openAccessibilitySettings(); }
  void openScreenCaptureSettings() override { permissionSection->openScreenCaptureSettings(); }
  void requestDocuments() override { permissionSection->requestDocuments(); }
  void enableDesktopCapability() override { permissionSection->enableDesktopCapability(); }
  void enableCommandsCapability() override { permissionSection->enableCommandsCapability(); }
  void togglePermission(int tag) override { permissionSection->togglePermission(tag); }
  void showPermissionActivationHelp() override { permissionSection->showPermissionActivationHelp(); }

  // Tool-result redaction.
  QWidget* makeToolPrivacyPage(QWidget* parent) override { return privacySection->makeToolPrivacyPage(parent); }
  void showToolPrivacy() override { privacySection->showToolPrivacy(); }
  void refreshToolPrivacy() override { privacySection->refreshToolPrivacy(); }
  void openToolPrivacyDetails() override { privacySection->openToolPrivacyDetails(); }
  void toggleToolPrivacy() override { privacySection->toggleToolPrivacy(); }
  int privacyMutationEpoch() const override { return privacySection->state().privacyMutationEpoch; }
  ToolPrivacyProgress toolPrivacyProgress() const override;

  // Xcode and mobile devices.
  void showXcodePermission() override { mobileSection->showXcodePermission(); }
  void showMobileStatus() override { mobileSection->showMobileStatus(); }
  void refreshMobileStatus(bool force) override { mobileSection->refreshMobileStatus(force); }
  void recheckMobileStatus() override { mobileSection->recheckMobileStatus(); }
  void toggleMobileViewer(int tag) override { mobileSection->toggleMobileViewer(tag); }
  void showXcodeDetails() override { mobileSection->showXcodeDetails(); }
  void showIOSDetails() override { mobileSection->showSimulatorDetails(QStringLiteral("ios")); }
  void showAndroidDetails() override { mobileSection->showSimulatorDetails(QStringLiteral("android")); }
  bool requestingXcodePermission() const override { return mobileSection->requestingXcodePermission; }

 private:
  std::unique_ptr<PermissionsController> permissionSection;
  std::unique_ptr<ToolPrivacyController> privacySection;
  std::unique_ptr<MobileDevicesController> mobileSection;
};
