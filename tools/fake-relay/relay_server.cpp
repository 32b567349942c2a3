#include "relay_server.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace fake_relay {
namespace {

constexpr char kBusy[] = "fake_relay_busy";       // a request of this connection is being answered
constexpr char kBuffer[] = "fake_relay_buffer";   // bytes received and not yet parsed
// An answer's own mark: it answers the event stream, so the events of its page are served when it is sent.
constexpr char kEventsPage[] = "events_page";

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

QJsonObject jsonAnswer(int status, const QJsonValue& body) { return {{"status", status}, {"json", body}}; }

// One parsed request from the front of `buffer`, which loses its bytes; none while it is incomplete.
// A request line or header block that does not parse gives a request with an empty method.
// Whether `buffer` can still become an HTTP request: it starts with an upper-case method and a space.
bool looksLikeHttp(const QByteArray& buffer) {
  for (qsizetype index = 0; index < buffer.size() && index < 16; ++index) {
    const char character = buffer[index];
    if (character == ' ') return index > 0;
    if (character < 'A' || character > 'Z') return false;
  }
  return true;
}

std::optional<Request> takeRequest(QByteArray& buffer) {
  if (!looksLikeHttp(buffer)) {
    buffer.clear();
    return Request{};
  }
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return std::nullopt;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  Request request;
  const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
  qint64 contentLength = 0;
  if (requestLine.size() == 3 && requestLine[2].startsWith("HTTP/1.")) {
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
  }
  for (qsizetype index = 1; index < lines.size(); ++index) {
    const qsizetype colon = lines[index].indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = lines[index].left(colon).trimmed().toLower();
    const QByteArray value = lines[index].mid(colon + 1).trimmed();
    request.headers.append({name, value});
    if (name == "content-length") contentLength = value.toLongLong();
  }
  if (buffer.size() < headerEnd + 4 + contentLength) return std::nullopt;
  request.body = buffer.mid(headerEnd + 4, contentLength);
  buffer.remove(0, headerEnd + 4 + contentLength);
  return request;
}

}  // namespace

RelayServer::RelayServer(Scenario scenario, QString logPath)
    : scenario_(std::move(scenario)),
      clock_(scenario_.now, scenario_.clockScale, scenario_.clockStart),
      logPath_(std::move(logPath)) {
  devScenario_ = scenario_.devScenarios.first().toObject().value("id").toString();
  if (!scenario_.eventStream.isEmpty()) stream_ = std::make_unique<EventStream>(scenario_.eventStream, now());
  connect(&server_, &QTcpServer::newConnection, this, &RelayServer::accept);
}

bool RelayServer::listen() { return server_.listen(QHostAddress::LocalHost, 0); }

QDateTime RelayServer::now() const { return clock_.now(); }

void RelayServer::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void RelayServer::readFrom(QTcpSocket* socket) {
  QByteArray buffer = socket->property(kBuffer).toByteArray() + socket->readAll();
  while (!socket->property(kBusy).toBool()) {
    auto request = takeRequest(buffer);
    if (!request) break;
    if (request->method.isEmpty()) {
      // Not HTTP (a TLS hello, say): answer in plain HTTP as a server would, and hang up.
      socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    log(*request);
    socket->setProperty(kBusy, true);
    play(socket, answerFor(*request));
  }
  socket->setProperty(kBuffer, buffer);
}

void RelayServer::log(const Request& request) {
  if (logPath_.isEmpty()) return;
  QJsonObject headers;
  for (const auto& [name, value] : request.headers) headers.insert(QString::fromLatin1(name), QString::fromUtf8(value));
  const QJsonObject entry{{"method", QString::fromLatin1(request.method)},
                          {"path", QString::fromUtf8(request.path)},
                          {"query", QString::fromUtf8(request.query)},
                          {"headers", headers},
                          {"body", QString::fromUtf8(request.body)},
                          {"at", QDateTime::currentMSecsSinceEpoch()}};
  QFile file(logPath_);
  // Written before the answer, so a client that saw the answer finds the line.
  if (file.open(QIODevice::Append)) file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

QJsonObject RelayServer::answerFor(const Request& request) {
  const bool eventsPage = request.path == "/api/desktop/events" && request.method == "GET";
  if (auto answer = routeAnswer(request)) {
    if (eventsPage) answer->insert(kEventsPage, true);
    return *answer;
  }
  if (request.path == "/__dev/command" && request.method == "POST") return devCommand(request);
  if (request.path == "/__dev/control") return devControl(request);
  if (stream_ && eventsPage) return streamAnswer(request);
  return jsonAnswer(404, QJsonObject{{"error", "not found"}});
}

// The n-th answer of the n-th matching request (the last one repeats, or with `cycle` the list starts again
// with "$round" set to the pass), counted per `key`.
static std::optional<QJsonObject> nthAnswer(QHash<QString, int>& counts, const QString& key, const QJsonArray& answers,
                                            bool cycle = false) {
  if (answers.isEmpty()) return std::nullopt;
  const int index = counts[key]++;
  if (cycle) {
    const auto round = static_cast<int>(index / answers.size());
    return withRound(answers.at(index % answers.size()), round).toObject();
  }
  return answers.at(std::min<qsizetype>(index, answers.size() - 1)).toObject();
}

std::optional<QJsonObject> RelayServer::routeAnswer(const Request& request) {
  for (const QJsonValue value : scenario_.routes) {
    const QJsonObject route = value.toObject();
    if (route.value("method").toString("GET").toLatin1() != request.method ||
        route.value("path").toString().toUtf8() != request.path) {
      continue;
    }
    return nthAnswer(routeCounts_, QString::fromLatin1(request.method + ' ' + request.path), route.value("answers").toArray(),
                     route.value("cycle").toBool());
  }
  return std::nullopt;
}

QJsonObject RelayServer::devCommand(const Request& request) {
  const QJsonValue arguments = QJsonDocument::fromJson(request.body).object().value("arguments");
  for (const QJsonValue value : scenario_.devCommands) {
    const QJsonObject command = value.toObject();
    if (command.value("argv") != arguments) continue;
    const QString key = QStringLiteral("dev ") + QString::fromUtf8(QJsonDocument(arguments.toArray()).toJson());
    if (auto answer = nthAnswer(routeCounts_, key, command.value("answers").toArray())) return *answer;
  }
  return jsonAnswer(400, QJsonObject{{"error", "unsupported command"}});
}

QJsonObject RelayServer::devControl(const Request& request) {
  if (request.method == "POST") {
    const QJsonObject change = QJsonDocument::fromJson(request.body).object();
    static const QStringList kRates{"paused", "low", "normal", "high", "burst"};
    if (change.value("rate").isString() && kRates.contains(change.value("rate").toString())) {
      rate_ = change.value("rate").toString();
    } else if (change.value("scenario").isString()) {
      const QString id = change.value("scenario").toString();
      const bool known = std::any_of(scenario_.devScenarios.begin(), scenario_.devScenarios.end(),
                                     [&](const QJsonValue& entry) { return entry.toObject().value("id") == id; });
      if (!known) return jsonAnswer(400, QJsonObject{{"error", "unknown scenario"}});
      devScenario_ = id;
    } else {
      return jsonAnswer(400, QJsonObject{{"error", "expected rate or scenario"}});
    }
  }
  return jsonAnswer(200, QJsonObject{{"rate", rate_}, {"scenarios", scenario_.devScenarios}, {"scenario", devScenario_}});
}

QJsonObject RelayServer::streamAnswer(const Request& request) {
  const QUrlQuery query(QString::fromUtf8(request.query));
  const qint64 now = stream_->elapsed(this->now());
  // Without a cursor the stream starts now; a long poll waits for the next event, at most its "wait" seconds.
  const qint64 after = EventStream::cursorTime(query.queryItemValue("cursor")).value_or(now);
  const qint64 waitMs = qint64(query.queryItemValue("wait").toDouble() * 1000);
  qint64 until = now;
  qint64 hold = 0;
  if (stream_->events(after, now).isEmpty()) {
    until = std::min(stream_->nextEventAfter(after), now + waitMs);
    hold = std::max<qint64>(0, until - now);
  }
  // The page is made when it is sent: the events up to the moment the hold ends.
  QJsonObject answer{{"stream_after", double(after)}, {"stream_until", double(until)}, {kEventsPage, true}};
  if (hold > 0) answer.insert("hold_ms", double(clock_.realMilliseconds(hold)));
  return answer;
}

std::optional<QJsonValue> RelayServer::bodyNow(const QJsonObject& answer) {
  std::optional<QJsonValue> body;
  if (answer.contains("stream_until")) {
    // A timer may end its hold a little early: the page never reaches past the relay's present.
    const qint64 until = std::min(qint64(answer.value("stream_until").toDouble()), stream_->elapsed(now()));
    body = QJsonObject{{"cursor", EventStream::cursorAt(until)},
                       {"events", stream_->events(qint64(answer.value("stream_after").toDouble()), until)}};
  } else if (answer.contains("json")) {
    body = withTimes(answer.value("json"), now());
    if (answer.value("in_flight").toBool() && body->isObject()) body = inFlight_.fill(body->toObject());
  }
  if (answer.value(kEventsPage).toBool() && body && body->isObject())
    inFlight_.record(body->toObject().value("events").toArray());
  return body;
}

void RelayServer::play(QTcpSocket* socket, const QJsonObject& answer) {
  QPointer<QTcpSocket> target(socket);
  const auto respond = [this, target, answer] {
    // A page is served when its hold ends, whether or not its client still waits for it.
    const std::optional<QJsonValue> json =
        answer.contains("close") || answer.contains("raw") ? std::nullopt : bodyNow(answer);
    if (!target) return;
    if (answer.value("close").toBool()) {
      target->abort();
      return;
    }
    if (answer.contains("raw")) {
      target->write(answer.value("raw").toString().toUtf8());
      // Left open a moment, so the client judges the bytes rather than the hang-up.
      QTimer::singleShot(answer.value("close_after_ms").toInt(2000), target, [target] {
        if (target) target->disconnectFromHost();
      });
      return;
    }
    int status = answer.value("status").toInt(200);
    QByteArray headers;
    if (answer.contains("redirect")) {
      if (!answer.contains("status")) status = 302;
      headers += "Location: " + answer.value("redirect").toString().toUtf8() + "\r\n";
    }
    QByteArray body;
    if (json) {
      body = json->isObject()  ? QJsonDocument(json->toObject()).toJson(QJsonDocument::Compact)
             : json->isArray() ? QJsonDocument(json->toArray()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(QJsonArray{*json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
      headers += "Content-Type: application/json\r\n";
    } else {
      body = answer.value("body").toString().toUtf8();
    }
    const QJsonObject extra = answer.value("headers").toObject();
    for (auto header = extra.begin(); header != extra.end(); ++header) {
      headers += header.key().toUtf8() + ": " + header.value().toString().toUtf8() + "\r\n";
    }
    target->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n" + headers +
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    target->setProperty(kBusy, false);
    // Requests that arrived meanwhile on this connection.
    readFrom(target);
  };
  const int hold = answer.value("hold_ms").toInt(0);
  if (hold > 0) {
    QTimer::singleShot(hold, this, respond);
  } else {
    respond();
  }
}

}  // namespace fake_relay
