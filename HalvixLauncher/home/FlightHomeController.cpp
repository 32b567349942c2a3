#include "home/FlightHomeController.h"

#include "home/core/FlightDesktopTime.h"
#include "relay/PairingCoordinator.h"
#include "kit/Badge.h"
#include "kit/CompactSwitch.h"
#include "kit/PermissionRow.h"
#include "kit/WrappingLabel.h"
#include "shell/FlightSidebarView.h"
#include "shell/SettingsPage.h"
#include "shell/core/LaunchFlavour.h"

FlightHomeController::FlightHomeController(LauncherHost& launcherHost)
    : host(launcherHost)
{
}

QWidget* FlightHomeController::makeFlightHome(QWidget* parent)
{
    FlightHomePage::Setup setup;
    setup.owner = this;
    setup.defaults = &host.defaults();
    setup.ownerUpdating = [this] { return host.isOperating(); };
    setup.sandboxPreview = host.flavour().sandboxClient;
    setup.environment.clock = &desktopFlightClock();
    setup.environment.scheduler = &desktopFlightScheduler();
    setup.readiness = [this]() -> std::optional<FlightReadinessInputs> { return readinessInputs(); };
    setup.readinessAction = [this](const QString& key) { performReadinessAction(key); };
    setup.privacyDetails = [this] { host.machineSettings().openToolPrivacyDetails(); };
    setup.confirmRestart = [this] { host.lifecycle().restartConnection(); };
    homePage = new FlightHomePage(std::move(setup), parent);
    homePage->model().onRequireSignIn = [] {
        PairingCoordinator::shared().presentPairing(QStringLiteral("云端身份验证失效，请重新配对。"));
    };
    return homePage;
}

void FlightHomeController::setAccountLabel(const std::optional<QString>& label)
{
    if (homePage)
        homePage->setAccountLabel(label);
}

bool FlightHomeController::sendSandboxCommand(const QJsonObject& body, SandboxCommandDone done)
{
    if (!homePage)
        return false;
    FlightTopologyService& service = homePage->topologyService();
    const std::optional<FlightTopologyService::Credential> credential = service.sandboxCredential();
    if (!credential)
        return false;
    service.request(QStringLiteral("/__dev/command"), *credential, {}, body, std::move(done));
    return true;
}

void FlightHomeController::credentialsChanged()
{
    if (!homePage)
        return;
    FlightHome& home = homePage->model();
    home.searching = false;
    home.topologyService().credentialsDidChange();
    home.updateRelayState();
}

FlightHistoryController* FlightHomeController::historyController()
{
    LocalHistoryArea* area = host.historyController();
    if (!area)
        return nullptr;
    historyBridge.setArea(*area);
    return &historyBridge;
}

std::optional<QString> FlightHomeController::pairingAccountState() const
{
    const QString state = host.pairing().pairingAccountState();
    // The pairing area says "checking" until it knows.
    if (state.isEmpty() || state == QLatin1String("checking"))
        return std::nullopt;
    return state;
}

void FlightHomeController::clearSidebarAccount()
{
    if (FlightSidebarView* sidebar = host.sidebarView()) {
        sidebar->paired.reset();
        sidebar->accountLabel.reset();
        sidebar->updateAccount();
    }
}

bool FlightHomeController::isSandboxClient() const
{
    return host.flavour().sandboxClient;
}

bool FlightHomeController::isTopologyPreview() const
{
    return host.flavour().topologyPreview;
}

void FlightHomeController::update(const ReadinessChecks& checks)
{
    if (homePage)
        homePage->update(checks);
}

namespace {

std::optional<QString> badgeText(const QPointer<PermissionRow>& row)
{
    return row ? std::optional<QString>(row->badge()->text()) : std::nullopt;
}

FlightMirroredLabel mirrored(const QPointer<WrappingLabel>& label)
{
    return label ? FlightMirroredLabel{label->text(), label->isHidden()} : FlightMirroredLabel{};
}

} // namespace

FlightReadinessInputs FlightHomeController::readinessInputs() const
{
    FlightReadinessInputs in;
    const MachineSettingsArea& settings = host.machineSettings();
    in.permissions = settings.statusLineInputs().readiness;
    in.settings = settings.readinessSettings();
    const LifecycleArea& lifecycle = host.lifecycle();
    const LifecycleArea::BackgroundCheck background = lifecycle.backgroundCheck();
    in.backgroundState = background.state;
    in.backgroundOperationPending = background.operationPending;
    in.checkingBackground = background.checking;
    if (const BackgroundCapabilities* capabilities = lifecycle.backgroundCapabilities()) {
        in.toolPrivacyActive = capabilities->toolPrivacyActive;
        in.toolPrivacyActiveCategories = capabilities->toolPrivacyActiveCategories;
    }
    in.updateSummary = lifecycle.updateSummaryText();
    in.updating = host.isOperating();
    in.pairingAccountState = pairingAccountState();
    if (const SettingsPageControls* page = host.settingsPage()) {
        in.xcodeBadge = badgeText(page->xcodePermissionButton);
        in.iosBadge = badgeText(page->iosSimulatorButton);
        in.androidBadge = badgeText(page->androidSimulatorButton);
        in.mobileViewerEnabled = page->mobileViewerEnabled;
        in.privacyFeedback = mirrored(page->toolPrivacyFeedback);
        in.browserFeedback = mirrored(page->browserStatusHint);
        in.mobileFeedback = mirrored(page->mobileStatusHint);
        in.operationFeedback = mirrored(page->updateStatus);
    }
    return in;
}

void FlightHomeController::performReadinessAction(const QString& key)
{
    MachineSettingsArea& settings = host.machineSettings();
    // The capability rows switch off what is on and start enabling what is not, through the settings switch.
    const auto manage = [&](const QString& capability, int tag) {
        const SettingsPageControls* page = host.settingsPage();
        CompactSwitch* toggle = page ? page->permissionToggles.value(capability) : nullptr;
        if (!toggle)
            return;
        const BackgroundCapabilities* known = host.lifecycle().backgroundCapabilities();
        const std::optional<bool> on = !known ? std::nullopt
            : capability == QLatin1String("desktop") ? known->desktopCapability
                                                     : known->commandsCapability;
        toggle->setChecked(on != true);
        settings.togglePermission(tag);
    };
    const QHash<QString, std::function<void()>> actions{
        {"accessibility", [&] { settings.openAccessibilitySettings(); }},
        {"screenCapture", [&] { settings.openScreenCaptureSettings(); }},
        {"documents", [&] { settings.requestDocuments(); }},
        {"desktop", [&] { manage(QStringLiteral("desktop"), 3); }},
        {"commands", [&] { manage(QStringLiteral("commands"), 4); }},
        {"privacy", [&] { settings.flightTogglePrivacy(); }},
        {"help", [&] { settings.showPermissionActivationHelp(); }},
        {"chrome", [&] { settings.showChromeExtensionHelp(); }},
        {"edge", [&] { settings.configureEdgeConnection(); }},
        {"chromeAuth", [&] { settings.showChromeAuthorization(); }},
        {"edgeAuth", [&] { settings.showEdgeAuthorization(); }},
        {"xcode", [&] { settings.showXcodeDetails(); }},
        {"ios", [&] { settings.showIOSDetails(); }},
        {"android", [&] { settings.showAndroidDetails(); }},
        {"xcodeView", [&] { settings.toggleMobileViewer(0); }},
        {"iosView", [&] { settings.toggleMobileViewer(1); }},
        {"androidView", [&] { settings.toggleMobileViewer(2); }},
        {"mobileRefresh", [&] { settings.recheckMobileStatus(); }},
        {"pairing", [&] { host.pairing().createPairingCode(); }},
        {"restart", [&] { host.lifecycle().restartConnection(); }},
        {"update", [&] { host.lifecycle().checkForUpdates(); }},
        {"logout", [&] { host.pairing().logoutAccount(); }},
    };
    if (const auto action = actions.find(key); action != actions.end())
        action.value()();
}
