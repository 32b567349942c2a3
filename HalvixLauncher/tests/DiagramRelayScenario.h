#pragma once
// The fake relay's diagram scenario (four clients, three machines, their conversations and folders) with an events
// route that answers an empty page each time, so the relay is asked every second while the home page shows.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/RelayFixture.h"

inline QJsonObject quietDiagramScenario()
{
  QFile file(QStringLiteral(HALVIX_TEST_DATA "/topology/diagram.json"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
  QJsonArray routes = scenario.value("routes").toArray();
  routes.append(testing_support::route(QStringLiteral("/api/desktop/events"),
                                       {testing_support::answerJson(QJsonObject{{"cursor", "c1"}, {"events", QJsonArray{}}})}));
  scenario.insert("routes", routes);
  return scenario;
}
