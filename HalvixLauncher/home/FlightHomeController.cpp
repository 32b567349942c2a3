#include "home/FlightHomeController.h"

#include "relay/PairingCoordinator.h"
#include "shell/FlightSidebarView.h"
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
