#include "TopologyScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QJsonObject scenarioTopology(const QString& scenario)
{
  QFile file(QStringLiteral(HALVIX_TOPOLOGY_SCENARIOS "/") + scenario + QStringLiteral(".json"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  for (const QJsonValue route : QJsonDocument::fromJson(file.readAll()).object().value("routes").toArray()) {
    if (route["path"] == QStringLiteral("/api/desktop/topology"))
      return route["answers"][0]["json"].toObject();
  }
  return {};
}
