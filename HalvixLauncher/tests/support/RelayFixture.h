#pragma once
// Pieces of the relay client's tests: the fake relay as a child process on a loopback port, credential files
// in a private work directory (HALVIX_WORK_DIRECTORY points at it while the fixture lives), a clock the
// test steps, an owner that records every call, and a way to run the event loop until something happened.
#include "relay/core/FlightClock.h"
#include "support/QtPrinting.h"
#include "relay/core/FlightTopologyOwner.h"
#include "support/ChildProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

// A QCoreApplication for the whole test process (QNetworkAccessManager and the main queue need one).
void ensureCoreApplication();
// A first base or member that makes sure of it before anything network-related is built.
struct WithCoreApplication {
  WithCoreApplication() { ensureCoreApplication(); }
};

// Runs the event loop until `done` holds; false when it did not within `limit` (generous: the machine is shared).
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
// Runs the event loop for `period` (to see that nothing more happens).
void runFor(std::chrono::milliseconds period);

class FakeRelay {
 public:
  // Starts tools/fake-relay with this scenario (see tools/fake-relay/scenario.hpp).
  explicit FakeRelay(const QJsonObject& scenario);
  quint16 port() const { return port_; }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  // Every request logged so far: {"method", "path", "query", "headers", "body"}.
  std::vector<QJsonObject> requests() const;
  // The logged requests of one path.
  std::vector<QJsonObject> requests(const QString& path) const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<ChildProcess> process_;
  quint16 port_ = 0;
};

// Route and answer pieces of a scenario.
QJsonObject route(const QString& path, const QJsonArray& answers, const QString& method = QStringLiteral("GET"));
QJsonObject answerJson(const QJsonValue& body, int status = 200);
QJsonObject answerStatus(int status);

// A private work directory with the backend's credential files.
class CredentialFiles {
 public:
  CredentialFiles();
  ~CredentialFiles();
  const QString& root() const { return root_; }
  QString dataDirectory() const { return root_ + QStringLiteral("/.halvix"); }
  QString configPath() const { return dataDirectory() + QStringLiteral("/agent/config.json"); }

  // agent/config.json with one websocket profile on `agentUrl`.
  void writeConfig(const QString& agentUrl, const QString& token = QStringLiteral("tok-secret-1"),
                   const QString& machineId = QStringLiteral("m-self"));
  static QJsonObject configDocument(const QString& agentUrl, const QString& token, const QString& machineId);
  // Writes any file below the root with the given mode.
  void writeFile(const QString& relativePath, const QByteArray& content, int mode = 0600);
  void removeAll();

 private:
  QTemporaryDir dir_;
  QString root_;
  std::optional<QByteArray> previousWorkDirectory_;
};

// A clock the test steps by hand.
class SteppedClock : public FlightClock {
 public:
  double wallNow() const override { return wall; }
  double monotonicNow() const override { return monotonic; }
  void advance(double seconds) {
    wall += seconds;
    monotonic += seconds;
  }
  double wall = 1772359200;  // 2026-03-01T10:00:00Z
  double monotonic = 5000;
};

// Records the relay client's calls on its owner as short texts, with what they carried.
class RecordingOwner : public FlightTopologyOwner {
 public:
  struct Event {
    QJsonObject event;
    double clockOffset;
    bool replay;
  };
  QStringList calls;
  std::vector<FlightTopologySnapshot> snapshots;
  std::vector<Event> events;
  QString serviceStatus;

  void resetLiveData() override { calls << QStringLiteral("resetLiveData"); }
  void activeConnectionChanged() override { calls << QStringLiteral("activeConnectionChanged"); }
  void credentialMissing() override { calls << QStringLiteral("credentialMissing"); }
  void credentialAvailable() override { calls << QStringLiteral("credentialAvailable"); }
  void credentialRejected(bool accountInactive) override {
    calls << QStringLiteral("credentialRejected(%1)").arg(accountInactive ? "true" : "false");
  }
  void receiveTopology(const FlightTopologySnapshot& snapshot) override {
    calls << QStringLiteral("receiveTopology");
    snapshots.push_back(snapshot);
  }
  void topologyStreamRecovered() override { calls << QStringLiteral("topologyStreamRecovered"); }
  void receiveEvent(const QJsonObject& event, double clockOffset, bool replay) override {
    calls << QStringLiteral("receiveEvent(%1%2)").arg(event.value("id").toString(), replay ? ",replay" : "");
    events.push_back({event, clockOffset, replay});
  }
  void clearObservedFrom() override { calls << QStringLiteral("clearObservedFrom"); }
  void updateMetrics() override { calls << QStringLiteral("updateMetrics"); }
  void setServiceStatus(const QString& text) override {
    calls << QStringLiteral("setServiceStatus(%1)").arg(text);
    serviceStatus = text;
  }
  void updateRelayState() override { calls << QStringLiteral("updateRelayState"); }

  // The calls recorded since the last take, which then starts afresh.
  QStringList take() {
    QStringList result = calls;
    calls.clear();
    return result;
  }
};

}  // namespace testing_support
