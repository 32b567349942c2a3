#pragma once
// The flight home area of the launcher: builds the page with the application as its owner and answers the
// page's questions about the application through the launcher host.
#include <QPointer>

#include "home/FlightHistoryBridge.h"
#include "home/FlightHomePage.h"
#include "shell/LauncherAreas.h"

class FlightHomeController : public FlightHomeArea, public FlightHomeOwner {
public:
    explicit FlightHomeController(LauncherHost& host);
    QWidget* makeFlightHome(QWidget* parent) override;
    FlightHomePage* page() const { return homePage; }
    bool sendSandboxCommand(const QJsonObject& body, SandboxCommandDone done) override;
    void setAccountLabel(const std::optional<QString>& label) override;
    void credentialsChanged() override;
    void update(const ReadinessChecks& checks) override;
    // What the readiness rows mirror, read from the areas and the settings page.
    FlightReadinessInputs readinessInputs() const;
    // A readiness row's action, sent to the area that owns it.
    void performReadinessAction(const QString& key);

    // FlightHomeOwner
    void setRelayState(FlightRelayState state) override { host.setRelayState(state); }
    std::optional<QString> pairingAccountState() const override;
    void refreshPairingAccount() override { host.pairing().refreshPairingAccount(); }
    void clearSidebarAccount() override;
    FlightHistoryController* historyController() override;
    bool isSandboxClient() const override;
    bool isTopologyPreview() const override;
    bool pairingAuthRequired() const override { return host.pairing().pairingAuthRequired(); }
    std::optional<QString> activePairingId() const override { return host.pairing().activeCodeId(); }
    void endPairingAuthRequired() override { host.pairing().endPairingAuthRequired(); }

private:
    LauncherHost& host;
    QPointer<FlightHomePage> homePage;
    FlightHistoryBridge historyBridge;
};
