#include "home/core/FlightSandboxControl.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// Every entry an object whose members are all strings; otherwise the whole list is unusable.
std::optional<std::vector<FlightSandboxScenario>> readScenarios(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<FlightSandboxScenario> list;
    for (const QJsonValue entry : value.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        if (!std::all_of(object.begin(), object.end(), [](const QJsonValue& member) { return member.isString(); }))
            return std::nullopt;
        if (object.contains(QStringLiteral("id")) && object.contains(QStringLiteral("label")))
            list.push_back({object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("label")).toString()});
    }
    return list;
}

} // namespace

FlightSandboxControl::Outcome FlightSandboxControl::take(const std::optional<QJsonObject>& reply, int status)
{
    Outcome outcome;
    const QJsonValue newRate = reply ? reply->value(QStringLiteral("rate")) : QJsonValue();
    if (status != 200 || !reply || reply->isEmpty() || !newRate.isString() || !kRates.contains(newRate.toString())) {
        outcome.status = kUnavailable;
        return outcome;
    }
    outcome.accepted = true;
    const QJsonValue current = reply->value(QStringLiteral("scenario"));
    if (auto list = readScenarios(reply->value(QStringLiteral("scenarios"))); list && current.isString()) {
        scenarios = std::move(*list);
        outcome.scenariosReplaced = true;
        const auto named = std::find_if(scenarios.begin(), scenarios.end(),
                                        [&](const FlightSandboxScenario& s) { return s.id == current.toString(); });
        if (named != scenarios.end())
            scenario = named->id;
    }
    rate = newRate.toString();
    outcome.status = statusText();
    return outcome;
}

int FlightSandboxControl::scenarioIndex() const
{
    const auto found = std::find_if(scenarios.begin(), scenarios.end(),
                                    [&](const FlightSandboxScenario& s) { return s.id == scenario; });
    return found == scenarios.end() ? -1 : int(found - scenarios.begin());
}

QString FlightSandboxControl::statusText() const
{
    return rate == QLatin1String("paused") ? QStringLiteral("已暂停发送") : QStringLiteral("测试数据 · 不连接真实账户");
}
