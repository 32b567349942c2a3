#include "settings/PermissionsController.h"

#include "kit/Dialog.h"
#include "kit/KitDrag.h"
#include "kit/KitLabel.h"
#include "kit/SegmentBars.h"
#include "kit/core/Palette.h"
#include "kit/core/SystemColors.h"
#include "settings/PermissionGuides.h"
#include "shell/LauncherAreas.h"
#include "shell/SettingsPage.h"
#include "shell/ShellStatusViews.h"
#include "shell/core/AppBundle.h"
#include "shell/core/LaunchFlavour.h"

#include "platform/platform.hpp"

#include <QCoreApplication>
#include <QDir>

#include <signal.h>

namespace {

const QString kAccessibilityAnchor = QStringLiteral("Privacy_Accessibility");
const QString kScreenCaptureAnchor = QStringLiteral("Privacy_ScreenCapture");
const QString kFilesAnchor = QStringLiteral("Privacy_FilesAndFolders");
const QString kDocumentsGuideText = QStringLiteral("展开 Halvix，开启文稿文件夹访问权限。");

PermissionMap launcherGrants() {
  auto& permissions = plat::current().permissions();
  return {{permission_keys::accessibility, permissions.accessibility_trusted()},
          {permission_keys::screenCapture, permissions.screen_capture_preflight()}};
}

}  // namespace

PermissionControllerSeams PermissionControllerSeams::standard() {
  PermissionControllerSeams seams;
  const auto runningHost = seams.runningHost;
  seams.scheduler = CheckScheduler::standard();
  seams.checks.applicationProbe = launcherGrants;
  const std::string hostPath =
      AppBundle::main().filePath(QStringLiteral("Contents/MacOS/halvix-desktop")).toStdString();
  seams.checks.hostRun = [hostPath, runningHost] {
    return runPermissionHost(
        hostPath, [runningHost](pid_t pid) { runningHost->store(pid); },
        [runningHost](pid_t) { runningHost->store(0); });
  };
  seams.checks.documentsProbe = [] { return probeDocuments(QDir::homePath()); };
  seams.openUrl = [](const QUrl& url) { return plat::current().workspace().open_url(url.toString().toStdString()); };
  seams.bundlePath = AppBundle::main().path();
  return seams;
}

PermissionsController::PermissionsController(LauncherHost& host, PermissionControllerSeams seams)
    : host(host), seams(std::move(seams)) {
  if (!this->seams.scheduler) this->seams.scheduler = CheckScheduler::standard();
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { endRunningHost(); });
  PermissionCheckView view;
  view.pageBuilt = [this] {
    const SettingsPageControls* page = this->host.settingsPage();
    return page && page->accessibilityButton;
  };
  view.showPermissions = [this](bool pending) { showPermissions(pending); };
  view.showDocuments = [this](bool checkStarting) { renderDocuments(checkStarting); };
  view.updatePermissionHint = [this] { updatePermissionHint(); };
  view.closeGuideFor = [this](const QString& key) {
    if (permissionDragGuideKey == key) closePermissionGuide();
  };
  view.setActionStatus = [this](const QString& text) { setActionStatus(text); };
  view.refreshBackgroundState = [this] { this->host.lifecycle().refreshBackgroundState(); };
  view.refreshToolPrivacy = [this] { this->host.machineSettings().refreshToolPrivacy(); };
  checks = std::make_unique<PermissionChecks>(*this->seams.scheduler, this->seams.checks, view,
                                              host.flavour().sandboxClient);
}

PermissionsController::~PermissionsController() {
  closePermissionGuide();
  checks.reset();
  endRunningHost();
}

void PermissionsController::endRunningHost() {
  // The pid is cleared while the ended host is still unreaped, so it never names another process here.
  if (const pid_t pid = seams.runningHost ? seams.runningHost->load() : 0; pid > 0) kill(pid, SIGTERM);
}

void PermissionsController::workspaceAppActivated(const QString& bundleIdentifier) {
  QWidget* window = host.mainWindow();
  checks->applicationActivated(bundleIdentifier, window && window->isVisible());
}

// ---- State ------------------------------------------------------------------------------------------------

TriState PermissionsController::capability(Capability which) const {
  const BackgroundCapabilities* capabilities = host.lifecycle().backgroundCapabilities();
  if (!capabilities) return std::nullopt;
  return which == Capability::desktop ? capabilities->desktopCapability : capabilities->commandsCapability;
}

PermissionSnapshot PermissionsController::snapshot() const {
  PermissionSnapshot s;
  s.applicationPermissions = checks->applicationPermissions;
  s.desktopPermissions = checks->desktopPermissions;
  s.documentsGranted = checks->documentsGranted;
  s.checkingApplicationPermissions = checks->checkingApplicationPermissions;
  s.checkingPermissions = checks->checkingPermissions;
  s.checkingDocuments = checks->checkingDocuments;
  s.permissionCheckTimedOut = checks->permissionCheckTimedOut;
  s.documentsCheckTimedOut = checks->documentsCheckTimedOut;
  const LifecycleArea::BackgroundCheck background = host.lifecycle().backgroundCheck();
  s.checkingBackground = background.checking;
  s.backgroundCheckTimedOut = background.timedOut;
  s.backgroundOperationPending = background.operationPending;
  s.backgroundState = background.state;
  const MachineSettingsArea::ToolPrivacyProgress redaction = host.machineSettings().toolPrivacyProgress();
  s.checkingToolPrivacy = redaction.checking;
  s.toolPrivacyCheckTimedOut = redaction.checkTimedOut;
  if (const BackgroundCapabilities* capabilities = host.lifecycle().backgroundCapabilities()) {
    s.desktopCapability = capabilities->desktopCapability;
    s.commandsCapability = capabilities->commandsCapability;
    s.backgroundPermissions = capabilities->permissions;
    s.desktopConsentPending = capabilities->desktopConsentPending;
    s.desktopConsentStatus = capabilities->desktopConsentStatus;
  }
  s.permissionSettingsVisited = permissionSettingsVisited;
  return s;
}

StatusLineInputs PermissionsController::statusLineInputs() const {
  return {permissionStatusMessage, actionStatusMessage, readinessInputs(snapshot())};
}

// ---- Rendering --------------------------------------------------------------------------------------------

namespace {

void applyRowLook(PermissionRow* row, const RowLook& look) {
  row->setStatus(look.status, look.confirmed);
  row->setAccessibleName(look.accessibilityLabel);
  row->setToolTip(look.toolTip);
}

}  // namespace

void PermissionsController::showPermissions(bool pending) {
  const SettingsPageControls* page = host.settingsPage();
  if (!page) return;
  const struct {
    PermissionRow* row;
    PermissionRowKind kind;
    QString key;
  } rows[] = {{page->accessibilityButton, PermissionRowKind::accessibility, permission_keys::accessibility},
              {page->screenCaptureButton, PermissionRowKind::screenCapture, permission_keys::screenCapture}};
  for (const auto& entry : rows) {
    if (!entry.row) continue;
    const TriState value = checks->applicationPermissions.contains(entry.key)
                               ? TriState(checks->applicationPermissions.value(entry.key))
                               : std::nullopt;
    applyRowLook(entry.row, permissionRowLook(entry.kind, value, pending, checks->checkingPermissions));
    syncPermissionToggle(entry.key, value, !host.isOperating());
  }
}

void PermissionsController::renderDocuments(bool checkStarting) {
  const SettingsPageControls* page = host.settingsPage();
  if (!page || !page->documentsButton) return;
  applyRowLook(page->documentsButton, permissionRowLook(PermissionRowKind::documents, checks->documentsGranted,
                                                        checkStarting, checks->checkingDocuments));
  syncPermissionToggle(permission_keys::documents, checks->documentsGranted, !host.isOperating());
}

void PermissionsController::syncPermissionToggle(const QString& key, TriState value, bool enabled) {
  const SettingsPageControls* page = host.settingsPage();
  if (!page) return;
  CompactSwitch* toggle = page->permissionToggles.value(key);
  if (!toggle) return;
  toggle->setChecked(value == true);
  toggle->setEnabled(enabled);
  toggle->setAccessibleDescription(toggleValueText(value));
}

void PermissionsController::showCapability(Capability which) {
  const SettingsPageControls* page = host.settingsPage();
  if (!page) return;
  PermissionRow* row = which == Capability::desktop ? page->desktopButton : page->commandsButton;
  if (!row) return;
  const TriState value = capability(which);
  const CapabilityLook look = capabilityLook(which, value, snapshot(), host.isOperating());
  applyRowLook(row, look);
  syncPermissionToggle(capabilityKey(which), value, look.switchEnabled);
}

void PermissionsController::updatePermissionHint() {
  host.lifecycle().updateBackgroundBadge();
  showDesktopCapability();
  showCommandsCapability();
  host.machineSettings().showToolPrivacy();
  const PermissionSnapshot state = snapshot();

  // Readiness.
  const Readiness ready = readiness(state);
  const ShellStatusViews& views = host.statusViews();
  if (views.readinessTitle) views.readinessTitle->setText(ready.title);
  if (views.readinessMeter) {
    views.readinessMeter->setTotal(Readiness::total);
    views.readinessMeter->setValue(ready.passed);
    views.readinessMeter->setAccessibleName(ready.meterLabel);
  }
  if (views.readinessCount) {
    views.readinessCount->setText(ready.count);
    views.readinessCount->setTextColor(ready.complete() ? Palette::signalInk : SystemColors::secondaryLabel);
  }

  // Recheck button (its disabling drops a hover highlight itself).
  if (const SettingsPageControls* page = host.settingsPage(); page && page->recheckPermissionsButton) {
    const RecheckLook look = recheckLook(state, host.isOperating(), host.machineSettings().toolPrivacyProgress().saving);
    page->recheckPermissionsButton->setEnabled(look.enabled);
    page->recheckPermissionsButton->setLabel(look.title);
    page->recheckPermissionsButton->applySurface(false);
    page->recheckPermissionsButton->update();
  }

  permissionStatusMessage = permissionHintText(permissionHintRow(state));
  host.renderStatusMessage();
}

void PermissionsController::setActionStatus(const QString& text) {
  actionStatusMessage = text;
  host.renderStatusMessage();
}

void PermissionsController::setUpdateStatus(const QString& text) { setSettingsStatusLine(host.settingsPage(), text, true); }

// ---- Dialogs ------------------------------------------------------------------------------------------------

void PermissionsController::presentTextDialog(const CapabilityDialogText& text, std::function<void()> onPrimary) {
  presentDialog(host.mainWindow(), text.symbol, text.amber ? Palette::amber : Palette::signal, text.title, text.message,
                text.primary, ActionButtonKind::primary, text.secondary,
                [self = QPointer<PermissionsController>(this), onPrimary = std::move(onPrimary)](bool primary) {
                  if (self && primary) onPrimary();
                });
}

void PermissionsController::showPermissionActivationHelp() {
  if (!host.mainWindow() || host.sheetAttached()) return;
  presentTextDialog(permissionActivationHelp(), [this] { recheckPermissions(); });
}

// ---- Switches and rows ------------------------------------------------------------------------------------

void PermissionsController::togglePermission(int tag) {
  const SettingsPageControls* page = host.settingsPage();
  if (!page) return;
  const QStringList keys{permission_keys::accessibility, permission_keys::screenCapture, permission_keys::documents,
                         QStringLiteral("desktop"), QStringLiteral("commands")};
  if (tag < 0 || tag >= keys.size()) return;
  CompactSwitch* toggle = page->permissionToggles.value(keys[tag]);
  const bool requestedOn = toggle && toggle->isChecked();
  const bool enabled = !host.isOperating();
  const auto launcherValue = [this](const QString& key) -> TriState {
    if (!checks->applicationPermissions.contains(key)) return std::nullopt;
    return checks->applicationPermissions.value(key);
  };
  switch (tag) {
    case 0:
      syncPermissionToggle(keys[0], launcherValue(keys[0]), enabled);
      openAccessibilitySettings();
      return;
    case 1:
      syncPermissionToggle(keys[1], launcherValue(keys[1]), enabled);
      if (requestedOn) {
        openScreenCaptureSettings();
      } else {
        openPrivacySettings(kScreenCaptureAnchor);
      }
      return;
    case 2:
      syncPermissionToggle(keys[2], checks->documentsGranted, enabled);
      if (openPrivacySettings(kFilesAnchor) && requestedOn) {
        if (checks->documentsGranted != true) {
          showPermissionGuide(PermissionGuideMode::hint, kDocumentsGuideText, permission_keys::documents);
        }
        refreshDocuments(true);
      }
      return;
    default: {
      const Capability which = tag == 3 ? Capability::desktop : Capability::commands;
      const TriState value = capability(which);
      syncPermissionToggle(keys[tag], value,
                           enabled && !host.lifecycle().backgroundCheck().checking && value.has_value());
      if (requestedOn) {
        enableCapability(which);
      } else {
        disableCapability(keys[tag]);
      }
    }
  }
}

void PermissionsController::openAccessibilitySettings() {
  if (openPrivacySettings(kAccessibilityAnchor) &&
      checks->applicationPermissions.value(permission_keys::accessibility, false) != true) {
    showPermissionGuide(PermissionGuideMode::drag, QStringLiteral("辅助功能"), permission_keys::accessibility);
  }
}

void PermissionsController::openScreenCaptureSettings() {
  if (openPrivacySettings(kScreenCaptureAnchor) &&
      checks->applicationPermissions.value(permission_keys::screenCapture, false) != true) {
    showPermissionGuide(PermissionGuideMode::drag, QStringLiteral("屏幕录制"), permission_keys::screenCapture);
  }
}

void PermissionsController::requestDocuments() {
  if (!openPrivacySettings(kFilesAnchor)) return;
  if (checks->documentsGranted != true) {
    showPermissionGuide(PermissionGuideMode::hint, kDocumentsGuideText, permission_keys::documents);
  }
  refreshDocuments(true);
}

bool PermissionsController::openPrivacySettings(const QString& anchor) {
  if (host.flavour().sandboxClient) return false;
  const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor);
  if (!url.isValid() || !seams.openUrl || !seams.openUrl(url)) {
    setActionStatus(QStringLiteral("无法打开设置。请在系统设置 → 隐私与安全性中手动查找对应权限。"));
    return false;
  }
  permissionSettingsVisited = true;
  startPermissionMonitoring();
  setActionStatus(QStringLiteral("请在系统设置中手动更改权限，返回后先重新检查。若系统要求重新打开，请先确认当前任务已结束。"));
  return true;
}

void PermissionsController::showPermissionGuide(PermissionGuideMode mode, const QString& text,
                                                const std::optional<QString>& key) {
  if (!seams.bundlePath.toLower().endsWith(QStringLiteral(".app"))) return;
  closePermissionGuide();
  auto* opened = new PermissionDragGuide(seams.bundlePath, mode, text);
  permissionDragGuideKey = key;
  opened->onAcceptedDrop = [self = QPointer<PermissionsController>(this)] {
    if (!self) return;
    // The guide closed itself; it is ending its own drag, so it goes once that is over.
    deleteOutsideDrags(self->guide);
    self->guide.clear();
    self->permissionDragGuideKey.reset();
    self->startPermissionMonitoring();
    self->refreshDesktopPermissions();
  };
  guide = opened;
  opened->show();
}

void PermissionsController::closePermissionGuide() {
  // A grant seen by a monitor tick may close the guide while its tile is being dragged.
  if (guide) {
    guide->closeGuide();
    deleteOutsideDrags(guide);
  }
  guide.clear();
  permissionDragGuideKey.reset();
}

// ---- Capabilities ---------------------------------------------------------------------------------------------

void PermissionsController::enableCapability(Capability which) {
  if (host.isOperating() || host.sheetAttached() || !host.mainWindow()) return;
  if (host.lifecycle().backgroundCheck().checking) {
    setUpdateStatus(capabilityWaitText(which));
    return;
  }
  const TriState value = capability(which);
  if (!value) {
    setUpdateStatus(capabilityCheckingText(which));
    recheckPermissions();
    return;
  }
  if (*value) {
    presentTextDialog(capabilityEnableDialog(which, /*alreadyOn=*/true), [this] { recheckPermissions(); });
    return;
  }
  presentTextDialog(capabilityEnableDialog(which, false), [this, which] { runCapabilitySwitch(which, true); });
}

void PermissionsController::disableCapability(const QString& name) {
  if (host.isOperating() || host.lifecycle().backgroundCheck().checking) return;
  if (host.sheetAttached() || !host.mainWindow()) return;
  const Capability which = name == QLatin1String("desktop") ? Capability::desktop : Capability::commands;
  if (capability(which) != true) {
    host.lifecycle().refreshBackgroundState();
    return;
  }
  presentTextDialog(capabilityDisableDialog(which), [this, which] { runCapabilitySwitch(which, false); });
}

void PermissionsController::runCapabilitySwitch(Capability which, bool enable) {
  host.setOperating(true);
  setUpdateStatus(capabilitySwitchProgress(which, enable));
  host.runCLI(capabilitySwitchArguments(which, enable),
              [self = QPointer<PermissionsController>(this), which, enable](
                  std::int32_t status, const std::optional<CliReply>& reply, const QString& code) {
                if (!self) return;
                self->host.setOperating(false);
                const CapabilitySwitchResult result = capabilitySwitchResult(which, enable, status, reply, code);
                if (result.newValue) self->host.lifecycle().setCapability(capabilityKey(which), *result.newValue);
                if (result.statusText) self->setUpdateStatus(*result.statusText);
                if (result.errorCode) self->host.lifecycle().lifecycleError(*result.errorCode);
                if (result.runChecks) self->recheckPermissions();
              });
}

void PermissionsController::flightManageDesktop() {
  if (capability(Capability::desktop) == true) {
    disableCapability(QStringLiteral("desktop"));
  } else {
    enableDesktopCapability();
  }
}

void PermissionsController::flightManageCommands() {
  if (capability(Capability::commands) == true) {
    disableCapability(QStringLiteral("commands"));
  } else {
    enableCommandsCapability();
  }
}
