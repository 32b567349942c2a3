#pragma once
// The fake relay's HTTP/1.1 server on 127.0.0.1: reads requests (keep-alive, Content-Length bodies), logs
// each one as a JSON line {"method", "path", "query" (raw), "headers" (names in lower case), "body"}, and
// answers from the scenario.
#include "scenario.hpp"

#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <memory>
#include <optional>

#include "calls_in_flight.hpp"
#include "event_stream.hpp"
#include "relay_clock.hpp"

class QTcpSocket;

namespace fake_relay {

struct Request {
  QByteArray method;
  QByteArray path;
  QByteArray query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
};

class RelayServer : public QObject {
  Q_OBJECT

 public:
  RelayServer(Scenario scenario, QString logPath);
  // Listens on an ephemeral loopback port; false when that fails.
  bool listen();
  quint16 port() const { return server_.serverPort(); }

 private:
  void accept();
  void readFrom(QTcpSocket* socket);
  void log(const Request& request);
  QJsonObject answerFor(const Request& request);
  std::optional<QJsonObject> routeAnswer(const Request& request);
  QJsonObject devCommand(const Request& request);
  QJsonObject devControl(const Request& request);
  // The made-up event stream's page for a long poll, or a wait until its next event is due.
  QJsonObject streamAnswer(const Request& request);
  void play(QTcpSocket* socket, const QJsonObject& answer);
  // The JSON body of `answer` as it is sent now (none without one): the stream's page, or the answer's JSON
  // with its times and, when it asks, the calls in flight. The events of a page are taken as served.
  std::optional<QJsonValue> bodyNow(const QJsonObject& answer);
  QDateTime now() const;

  Scenario scenario_;
  RelayClock clock_;
  QString logPath_;
  QTcpServer server_;
  QHash<QString, int> routeCounts_;
  QString rate_ = QStringLiteral("normal");
  QString devScenario_;
  std::unique_ptr<EventStream> stream_;
  CallsInFlight inFlight_;
};

}  // namespace fake_relay
