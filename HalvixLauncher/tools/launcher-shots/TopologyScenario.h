#pragma once
// The topology document of one of the fake relay's scenario files, for shots that show the diagram filled.
#include <QJsonObject>
#include <QString>

// The first answer of the scenario's topology route; empty when the file or route is missing.
QJsonObject scenarioTopology(const QString& scenario);
