#pragma once
// What the demo's logs say about the run: each backend call, how it ended and the reply its scenario gave it;
// the calls the fake refused with a code of its own (which the launcher shows on a page); the relay requests
// that carried the device credential; the folders the launcher asked the desktop to show.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct BackendCall {
  QStringList arguments;  // after the program itself
  bool answered = false;  // the call's process has ended
  // The fake's own error code ("FAKE_UNSCRIPTED", "FAKE_SCENARIO_INVALID") when it refused the call.
  QString refusal;
  // The JSON object the scenario answered with, in the state the earlier calls left.
  std::optional<QJsonObject> reply;
  // Wall-clock milliseconds when the call began and (once answered) when its answer was written.
  qint64 calledAt = 0;
  std::optional<qint64> answeredAt;
};

// The calls of the backend log at `logPath` in order, their replies played again from the scenario.
QList<BackendCall> backendCalls(const QString& scenarioPath, const QString& logPath);
// How many calls the backend log holds (without the replies: cheap to poll).
qsizetype loggedCallCount(const QString& logPath);
// The position of the first call from position `from` on that begins with `prefix` and has been answered.
std::optional<qsizetype> answeredCallFrom(const QString& logPath, const QStringList& prefix, qsizetype from);
// One line for each call the fake refused.
QStringList refusedCalls(const QList<BackendCall>& calls);

struct RelayTraffic {
  int topologyRequests = 0;
  int eventPolls = 0;
  // Requests without the device's Bearer token.
  int unauthorised = 0;
};
RelayTraffic relayTraffic(const QString& logPath, const QString& deviceToken);
// When the relay requests that carried the device's Bearer token arrived (those of `path` only, when given), in
// wall-clock milliseconds.
QList<qint64> credentialedRequestTimes(const QString& logPath, const QString& deviceToken, const QString& path = {});

// The folders of the simulated desktop's log (HALVIX_SIM_LOG) that the launcher revealed.
QStringList revealedFolders(const QString& logPath);
