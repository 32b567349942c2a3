#pragma once
// The machine settings area: the permission and capability section, the tool-result redaction row and page, the
// Xcode and mobile device rows, and the browser rows. Each page's controller lives beside this one; this class only
// routes the area's calls to them.
#include "settings/BrowserConnectionsController.h"
#include "settings/ChromeExtensionController.h"
#include "settings/MobileDevicesController.h"
#include "settings/core/ChromeExtensionConnection.h"
#include "settings/PermissionsController.h"
#include "settings/ToolPrivacyController.h"
#include "shell/PlaceholderAreas.h"

#include <memory>

class MachineSettingsController : public PlaceholderMachineSettings {
 public:
  MachineSettingsController(LauncherHost& host, PermissionControllerSeams seams,
                            BrowserSeams browserSeams = BrowserSeams::standard(),
                            MobileDeviceSeams mobileSeams = MobileDeviceSeams::standard());
  ~MachineSettingsController() override;

  PermissionsController& permissions() { return *permissionSection; }
  BrowserConnectionsController& browsers() { return *browserSection; }
  ChromeExtensionController& chromeExtension() { return *chromeSection; }
  ToolPrivacyController& toolPrivacy() { return *privacySection; }
  MobileDevicesController& mobileDevices() { return *mobileSection; }

  void showPermissions(const std::optional<QJsonObject>& document, bool pending) override;
  void showDesktopCapability() override { permissionSection->showDesktopCapability(); }
  void showCommandsCapability() override { permissionSection->showCommandsCapability(); }
  void updatePermissionHint() override { permissionSection->updatePermissionHint(); }
  StatusLineInputs statusLineInputs() const override { return permissionSection->statusLineInputs(); }
  FlightReadinessSettingsState readinessSettings() const override {
    FlightReadinessSettingsState state;
    state.checkingPermissions = permissionSection->permissionChecks().checkingPermissions;
    state.checkingDocuments = permissionSection->permissionChecks().checkingDocuments;
    const ChromeExtensionConnection& chrome = chromeSection->connection();
    state.chromeExtensionConnected = chrome.chromeExtensionConnected;
    state.checkingChromeExtension = chrome.checkingChromeExtension;
    state.browserConnectionStatus = browserSection->browserConnectionStatus;
    state.checkingBrowserStatus = browserSection->checkingBrowserStatus;
    const ToolPrivacyFlow& privacy = privacySection->state();
    state.toolPrivacyEnabled = privacy.toolPrivacyEnabled;
    state.toolPrivacyCategories = privacy.toolPrivacyCategories;
    state.checkingToolPrivacy = privacy.checkingToolPrivacy;
    return state;
  }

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

  // Browsers.
  void showBrowserStatus() override { browserSection->showBrowserStatus(); }
  void showChromeExtensionStatus() override { chromeSection->showChromeExtensionStatus(); }
  void refreshBrowserStatus() override { browserSection->refreshBrowserStatus(); }
  std::optional<QString> preparingBrowser() const override { return browserSection->preparingBrowser; }
  void prepareChromeExtensionHost() override { chromeSection->connection().prepareChromeExtensionHost(); }
  void startChromeExtensionStatusMonitoring() override {
    chromeSection->connection().startChromeExtensionStatusMonitoring();
  }
  void refreshChromeExtensionStatus() override { chromeSection->connection().refreshChromeExtensionStatus(); }
  std::optional<bool> chromeExtensionPrepared() const override {
    return chromeSection->connection().chromeExtensionPrepared;
  }
  void waitForChromeExtensionConnection() override { chromeSection->connection().waitForChromeExtensionConnection(); }
  void showChromeExtensionHelp() override { chromeSection->showChromeExtensionHelp(); }
  void configureEdgeConnection() override { browserSection->configureBrowserConnection(QStringLiteral("edge")); }
  void showChromeAuthorization() override { browserSection->showBrowserAuthorization(QStringLiteral("chrome")); }
  void showEdgeAuthorization() override { browserSection->showBrowserAuthorization(QStringLiteral("edge")); }

  // Tool-result redaction.
  QWidget* makeToolPrivacyPage(QWidget* parent) override { return privacySection->makeToolPrivacyPage(parent); }
  void showToolPrivacy() override { privacySection->showToolPrivacy(); }
  void refreshToolPrivacy() override { privacySection->refreshToolPrivacy(); }
  void openToolPrivacyDetails() override { privacySection->openToolPrivacyDetails(); }
  void toggleToolPrivacy() override { privacySection->toggleToolPrivacy(); }
  void flightTogglePrivacy() override { privacySection->flightTogglePrivacy(); }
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
  BrowserSeams browserSeams;
  std::unique_ptr<BrowserConnectionsController> browserSection;
  std::unique_ptr<ChromeExtensionController> chromeSection;
};
