#pragma once
// The page's side of the development panel: the rate and scenario choosers, the status line and the requests
// to the development server's "/__dev/control" on the relay client's session. The choosers are disabled from
// the start of each request until its answer; every failure restores the last confirmed choices.
#include <QObject>

#include <functional>
#include <optional>

#include "home/core/FlightSandboxControl.h"
#include "kit/WrappingLabel.h"

class FlightTopologyService;
class QComboBox;

class FlightSandboxControls : public QObject {
    Q_OBJECT
public:
    // `service` hands out the page's relay client; `switchHistory` takes the history page back to the
    // current connection's records after a scenario change (unset without a history page).
    FlightSandboxControls(std::function<FlightTopologyService&()> service, QObject* parent = nullptr);
    ~FlightSandboxControls() override;

    void loadSandboxRate();
    void finishSandboxRate(const std::optional<QJsonObject>& reply, int status);
    void changeSandboxRate();
    void changeSandboxScenario();

    std::function<void()> switchHistory;

    FlightSandboxControl confirmed;
    QComboBox* rateControl;
    QComboBox* scenarioControl;
    WrappingLabel* status;

private:
    void setChoosersEnabled(bool enabled);
    void restore();
    // Sends a control request; false (restored) without a development server credential.
    bool send(const std::optional<QJsonObject>& body, std::function<void(const std::optional<QJsonObject>&, int)> done);

    std::function<FlightTopologyService&()> service;
};
