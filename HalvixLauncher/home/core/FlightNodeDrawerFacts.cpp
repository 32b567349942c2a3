#include "home/core/FlightNodeDrawerFacts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kMachine = QStringLiteral("机器");

// A machine's subtitle that only repeats its connection state adds nothing to the pill.
bool repeatsMachineState(const QString& text)
{
    static const QStringList states{QStringLiteral("在线"), QStringLiteral("离线"), QStringLiteral("待命"),
                                    QStringLiteral("状态未知"), QStringLiteral("连接状态待确认")};
    return states.contains(text);
}

} // namespace

QString flightOnlineText(double seconds)
{
    const long long s = std::isfinite(seconds) ? static_cast<long long>(std::max(seconds, 0.0)) : 0;
    if (s < 60)
        return QString::number(s) + QStringLiteral("s");
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ") + QString::number(s % 60) + QStringLiteral("s");
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number((s % 3600) / 60) + QStringLiteral("m");
}

std::vector<FlightDrawerFact> flightDrawerFacts(const std::optional<FlightNodeDrawerContent>& content)
{
    std::vector<FlightDrawerFact> facts;
    if (!content)
        return facts;
    const bool machine = content->kind == kMachine;
    const QString subtitle = content->subtitle.trimmed();
    if (!subtitle.isEmpty() && !(machine && repeatsMachineState(subtitle)))
        facts.emplace_back(machine ? QStringLiteral("系统") : QStringLiteral("账户"), subtitle);
    if (content->onlineSeconds)
        facts.emplace_back(QStringLiteral("在线 · 本次观察"), flightOnlineText(*content->onlineSeconds));
    facts.emplace_back(QStringLiteral("调用 · 本次观察"), QString::number(content->observedCalls));
    facts.emplace_back(QStringLiteral("在途"), QString::number(content->inflight));
    return facts;
}

FlightDrawerGeometry::FlightDrawerGeometry(int facts, int children, double height)
{
    listTop = 157 + kFactPitch * facts;
    buttonsTop = std::max(listTop, std::min(listTop + kChildPitch * children + 16, height - 44));
    visibleHeight = std::max(buttonsTop - 16 - listTop, 0.0);
    maxScroll = std::max(kChildPitch * children - visibleHeight, 0.0);
}

double FlightDrawerGeometry::scrolled(double offset, double delta) const
{
    return std::min(std::max(offset + delta, 0.0), maxScroll);
}
