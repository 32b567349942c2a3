#include "RelayTopology.h"

#include <algorithm>

#include "support/RelayFixture.h"

using testing_support::answerJson;
using testing_support::route;

QJsonObject relayTopology(int cards, int lanes, QJsonArray& routes) {
  const int clients = std::max(1, cards / 2), machines = std::max(1, cards - clients);
  QJsonArray clientList, machineList, conversations, bindings, links;
  for (int i = 0; i < clients; ++i)
    clientList.append(QJsonObject{{"id", QStringLiteral("c%1").arg(i)}, {"name", QStringLiteral("Client %1").arg(i)},
                                  {"connected", true}, {"trust", "verified"}});
  for (int i = 0; i < machines; ++i) {
    QJsonObject machine{{"id", i == 0 ? QStringLiteral("m-self") : QStringLiteral("m%1").arg(i)},
                        {"name", i == 0 ? QStringLiteral("Mac") : QStringLiteral("Machine %1").arg(i)},
                        {"online", true}};
    if (i == 0) machine.insert("isSelf", true);
    machineList.append(machine);
    for (int k = 0; k < lanes; ++k)
      bindings.append(QJsonObject{{"id", QStringLiteral("b%1-%2").arg(i).arg(k)}, {"machineId", machine["id"]},
                                  {"kind", "folder"}, {"label", QStringLiteral("project %1").arg(k)}, {"state", "active"}});
  }
  for (int i = 0; i < clients; ++i) {
    for (int k = 0; k < lanes; ++k) {
      const QString conversation = QStringLiteral("v%1-%2").arg(i).arg(k);
      const int m = (i * 7 + k) % machines;
      const QString machine = machineList.at(m).toObject().value("id").toString();
      const QString binding = QStringLiteral("b%1-%2").arg(m).arg(k);
      const QString link = QStringLiteral("l%1-%2").arg(i).arg(k);
      conversations.append(QJsonObject{{"id", conversation}, {"clientId", QStringLiteral("c%1").arg(i)}, {"lane", k},
                                       {"state", "active"}});
      links.append(QJsonObject{{"id", link}, {"conversationId", conversation}, {"bindingId", binding}, {"state", "active"}});
      routes.append(QJsonObject{{"conversationId", conversation}, {"bindingId", binding}, {"linkId", link},
                                {"clientId", QStringLiteral("c%1").arg(i)}, {"machineId", machine}});
    }
  }
  return QJsonObject{{"selfMachineId", "m-self"},
                     {"generatedAt", "$now"},
                     {"clients", clientList},
                     {"machines", machineList},
                     {"conversations", conversations},
                     {"bindings", bindings},
                     {"links", links},
                     {"calls", QJsonArray{}},
                     {"phaseSupport", QJsonObject{{"acked", true}, {"started", true}, {"delivered", true}}}};
}

QJsonObject relayScenario(const QJsonObject& topology, const QJsonArray& routes, double callsPerSecond) {
  const QJsonObject snapshot = route("/api/desktop/topology", {answerJson(topology)});
  if (callsPerSecond > 0)
    return {{"routes", QJsonArray{snapshot}},
            {"event_stream", QJsonObject{{"calls_per_second", callsPerSecond}, {"routes", routes}}}};
  const QJsonObject quiet{{"json", QJsonObject{{"cursor", "c0"}, {"events", QJsonArray{}}}}, {"hold_ms", 25000}};
  return {{"routes", QJsonArray{snapshot, route("/api/desktop/events", {quiet})}}};
}
