#pragma once
// What the demo's logs say about the run: backend calls its scenario did not script (each one an error the
// launcher shows on a page), and the relay requests that carried the device credential.
#include <QString>
#include <QStringList>

// The logged calls of the fake backend that the scenario has no answer for, as their argument lines.
QStringList unscriptedBackendCalls(const QString& scenarioPath, const QString& logPath);

struct RelayTraffic {
  int topologyRequests = 0;
  int eventPolls = 0;
  // Requests without the device's Bearer token.
  int unauthorised = 0;
};
RelayTraffic relayTraffic(const QString& logPath, const QString& deviceToken);
