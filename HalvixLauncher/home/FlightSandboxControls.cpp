#include "home/FlightSandboxControls.h"

#include <QComboBox>
#include <QPointer>

#include "kit/KitFont.h"
#include "kit/WrappingLabel.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/Palette.h"
#include "relay/core/FlightTopologyService.h"

FlightSandboxControls::FlightSandboxControls(std::function<FlightTopologyService&()> relay, QObject* parent)
    : QObject(parent)
    , service(std::move(relay))
{
    rateControl = new QComboBox;
    rateControl->addItems(FlightSandboxControl::kRateTitles);
    rateControl->setCurrentIndex(2);
    rateControl->setAccessibleName(QStringLiteral("模拟通讯发送强度"));
    scenarioControl = new QComboBox;
    scenarioControl->setAccessibleName(QStringLiteral("模拟场景"));
    status = new WrappingLabel(FlightSandboxControl::kConnecting);
    status->setFont(FlightTheme::mono(11, KitWeight::regular));
    status->setTextColor(Palette::muted);
    connect(rateControl, &QComboBox::activated, this, &FlightSandboxControls::changeSandboxRate);
    connect(scenarioControl, &QComboBox::activated, this, &FlightSandboxControls::changeSandboxScenario);
}

FlightSandboxControls::~FlightSandboxControls() = default;

void FlightSandboxControls::setChoosersEnabled(bool enabled)
{
    rateControl->setEnabled(enabled);
    scenarioControl->setEnabled(enabled);
}

void FlightSandboxControls::restore()
{
    setChoosersEnabled(true);
    if (const int rate = confirmed.rateIndex(); rate >= 0)
        rateControl->setCurrentIndex(rate);
    if (const int scenario = confirmed.scenarioIndex(); scenario >= 0)
        scenarioControl->setCurrentIndex(scenario);
    status->setText(FlightSandboxControl::kUnavailable);
}

bool FlightSandboxControls::send(const std::optional<QJsonObject>& body,
                                 std::function<void(const std::optional<QJsonObject>&, int)> done)
{
    FlightTopologyService& relay = service();
    const std::optional<FlightTopologyService::Credential> credential = relay.sandboxCredential();
    if (!credential) {
        restore();
        return false;
    }
    QPointer<FlightSandboxControls> self(this);
    relay.request(FlightSandboxControl::kPath, *credential, {}, body,
                  [self, done = std::move(done)](const std::optional<QJsonObject>& reply, int code) {
                      if (self)
                          done(reply, code);
                  });
    return true;
}

void FlightSandboxControls::loadSandboxRate()
{
    setChoosersEnabled(false);
    send(std::nullopt, [this](const std::optional<QJsonObject>& reply, int code) { finishSandboxRate(reply, code); });
}

void FlightSandboxControls::finishSandboxRate(const std::optional<QJsonObject>& reply, int code)
{
    setChoosersEnabled(true);
    const FlightSandboxControl::Outcome outcome = confirmed.take(reply, code);
    if (!outcome.accepted) {
        restore();
        return;
    }
    if (outcome.scenariosReplaced) {
        scenarioControl->clear();
        for (const FlightSandboxScenario& scenario : confirmed.scenarios)
            scenarioControl->addItem(scenario.label);
        if (const int index = confirmed.scenarioIndex(); index >= 0)
            scenarioControl->setCurrentIndex(index);
    }
    rateControl->setCurrentIndex(confirmed.rateIndex());
    status->setText(outcome.status);
}

void FlightSandboxControls::changeSandboxRate()
{
    const int index = rateControl->currentIndex();
    if (index < 0 || index >= FlightSandboxControl::kRates.size())
        return;
    setChoosersEnabled(false);
    status->setText(FlightSandboxControl::kChangingRate);
    send(QJsonObject{{QStringLiteral("rate"), FlightSandboxControl::kRates[index]}},
         [this](const std::optional<QJsonObject>& reply, int code) { finishSandboxRate(reply, code); });
}

void FlightSandboxControls::changeSandboxScenario()
{
    const int index = scenarioControl->currentIndex();
    if (index < 0 || index >= int(confirmed.scenarios.size()))
        return;
    setChoosersEnabled(false);
    status->setText(FlightSandboxControl::kChangingScenario);
    send(QJsonObject{{QStringLiteral("scenario"), confirmed.scenarios[std::size_t(index)].id}},
         [this](const std::optional<QJsonObject>& reply, int code) {
             finishSandboxRate(reply, code);
             if (code != 200)
                 return;
             // A fresh stream and live data for the new scenario, and the history back on this connection.
             service().resetSandboxStream();
             if (switchHistory)
                 switchHistory();
         });
}
