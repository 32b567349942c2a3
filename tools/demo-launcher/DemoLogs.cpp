#include "DemoLogs.h"

#include "scenario.hpp"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

namespace {

QList<QJsonObject> jsonLines(const QString& path) {
  QList<QJsonObject> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  while (!file.atEnd()) {
    const QJsonDocument line = QJsonDocument::fromJson(file.readLine());
    if (line.isObject()) lines << line.object();
  }
  return lines;
}

}  // namespace

QStringList unscriptedBackendCalls(const QString& scenarioPath, const QString& logPath) {
  const fake_cli::Scenario scenario = fake_cli::load_scenario(scenarioPath.toStdString());
  QStringList unscripted;
  for (const QJsonObject& entry : jsonLines(logPath)) {
    if (entry.value("kind").toString() != QLatin1String("call")) continue;
    std::vector<std::string> arguments;
    QStringList shown;
    const QJsonArray argv = entry.value("argv").toArray();
    for (qsizetype i = 1; i < argv.size(); ++i) {  // after the program itself
      arguments.push_back(argv.at(i).toString().toStdString());
      shown << argv.at(i).toString();
    }
    if (!fake_cli::command_for(scenario, arguments)) unscripted << shown.join(u' ');
  }
  return unscripted;
}

RelayTraffic relayTraffic(const QString& logPath, const QString& deviceToken) {
  RelayTraffic traffic;
  for (const QJsonObject& request : jsonLines(logPath)) {
    const QString path = request.value("path").toString();
    if (path == QLatin1String("/api/desktop/topology")) ++traffic.topologyRequests;
    if (path == QLatin1String("/api/desktop/events")) ++traffic.eventPolls;
    const QString authorization = request.value("headers").toObject().value("authorization").toString();
    if (authorization != QStringLiteral("Bearer ") + deviceToken) ++traffic.unauthorised;
  }
  return traffic;
}
