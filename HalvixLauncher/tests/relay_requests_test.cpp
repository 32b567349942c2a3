// The relay client's one request operation through QNetworkAccessManager against the fake relay on
// 127.0.0.1: the outcome integer for each kind of answer or failure, what goes on the wire, and that
// completions arrive later on the main thread (or at once when nothing could be sent).
#include "relay/core/FlightTopologyService.h"
#include "support/RelayFixture.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>
#include <QUrlQuery>

#include <cmath>

using namespace testing_support;

namespace {

struct Outcome {
  bool arrived = false;
  bool beforeReturn = false;
  bool onMainThread = false;
  std::optional<QJsonObject> object;
  int status = 999;
};

class RelayRequests : public ::testing::Test, WithCoreApplication {
 protected:
  // Sends one request and waits for its completion.
  Outcome send(const QString& origin, const QString& path, const RelayQuery& query = {},
               const std::optional<QJsonObject>& body = std::nullopt) {
    auto outcome = std::make_shared<Outcome>();
    auto returned = std::make_shared<bool>(false);
    service.request(path, RelayCredential{QUrl(origin), QStringLiteral("tok-secret-1"), QStringLiteral("m-self")}, query,
                    body, [outcome, returned](const std::optional<QJsonObject>& object, int status) {
                      outcome->arrived = true;
                      outcome->beforeReturn = !*returned;
                      outcome->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                      outcome->object = object;
                      outcome->status = status;
                    });
    *returned = true;
    EXPECT_TRUE(runUntil([&] { return outcome->arrived; })) << path.toStdString();
    return *outcome;
  }

  RecordingOwner owner;
  SteppedClock clock;
  FlightTopologyService service{owner, clock, std::nullopt};
};

quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

}  // namespace

TEST_F(RelayRequests, OutcomesOfAnswersAndFailures) {
  FakeRelay elsewhere(QJsonObject{{"routes", QJsonArray{route("/landing", {answerJson(QJsonObject{{"x", 1}})})}}});
  const QByteArray large(RelaySession::kMaxReplyBytes + 1024, ' ');
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{
      route("/object", {answerJson(QJsonObject{{"ok", true}})}),
      route("/array", {answerJson(QJsonArray{1, 2})}),
      route("/empty", {answerStatus(200)}),
      route("/invalid", {QJsonObject{{"body", "{\"ok\": "}}}),
      route("/redirect", {QJsonObject{{"redirect", elsewhere.origin() + "/landing"}}}),
      route("/error-with-object", {answerJson(QJsonObject{{"ok", false}}, 500)}),
      route("/gone", {answerStatus(410)}),
      route("/not-http", {QJsonObject{{"raw", "SSH-2.0-OpenSSH\r\nnot a status line\r\n\r\n"}}}),
      route("/silent", {QJsonObject{{"close", true}}}),
      route("/slow", {QJsonObject{{"hold_ms", 5000}, {"json", QJsonObject{{"late", true}}}}}),
      route("/large", {QJsonObject{{"body", QString::fromLatin1("{\"pad\": \"") + QString::fromLatin1(large) + "\"}"}}}),
  }}});
  struct Row {
    const char* what;
    QString origin;
    const char* path;
    int status;
    bool object;
    // Generous, so a loaded machine still delivers the slow rows' bytes; only the time-out row is shortened.
    std::chrono::milliseconds timeout = std::chrono::seconds(20);
  };
  const QString tls = QStringLiteral("https://127.0.0.1:%1").arg(relay.port());
  const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
  const std::vector<Row> rows = {
      {"a JSON object", relay.origin(), "/object", 200, true},
      {"a JSON array", relay.origin(), "/array", 200, false},
      {"an empty body", relay.origin(), "/empty", 200, false},
      {"invalid JSON", relay.origin(), "/invalid", 200, false},
      {"a redirect is not followed", relay.origin(), "/redirect", 302, false},
      {"bodies of other statuses are not read", relay.origin(), "/error-with-object", 500, false},
      {"an unscripted path", relay.origin(), "/nothing", 404, false},
      {"410", relay.origin(), "/gone", 410, false},
      {"bytes that are not HTTP", relay.origin(), "/not-http", -1, false},
      // The network stack cannot tell a hang-up after the request from bytes that are not HTTP.
      {"a connection closed after the request without answer", relay.origin(), "/silent", -1, false},
      {"slower than the time-out", relay.origin(), "/slow", 0, false, std::chrono::milliseconds(400)},
      {"a body over the bound", relay.origin(), "/large", 200, false},
      {"a closed port", closed, "/object", 0, false},
      {"a TLS handshake with a plain HTTP server", tls, "/object", -1, false},
  };
  for (const Row& row : rows) {
    service.setRequestTimeout(row.timeout);
    const Outcome outcome = send(row.origin, QString::fromLatin1(row.path));
    EXPECT_EQ(outcome.status, row.status) << row.what;
    EXPECT_EQ(outcome.object.has_value(), row.object) << row.what;
    EXPECT_FALSE(outcome.beforeReturn) << row.what << ": completions come later, from the main queue";
    EXPECT_TRUE(outcome.onMainThread) << row.what;
  }
  EXPECT_EQ(send(relay.origin(), "/object").object, QJsonObject({{"ok", true}}));
  EXPECT_TRUE(elsewhere.requests().empty()) << "the redirect target never heard from the client";
}

TEST_F(RelayRequests, WhatGoesOnTheWire) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route("/q", {answerJson(QJsonObject{})}),
                                                     route("/p", {answerJson(QJsonObject{})}, "POST")}}});
  send(relay.origin(), "/q", {{"wait", "25"}, {"cursor", "c+/=&?# é"}});
  send(relay.origin(), "/q");
  send(relay.origin(), "/p", {}, QJsonObject{{"arguments", QJsonArray{"pairing-account"}}});

  const std::vector<QJsonObject> requests = relay.requests();
  ASSERT_EQ(requests.size(), 3u);
  const QString query = requests[0].value("query").toString();
  const QStringList items = query.split('&');
  ASSERT_EQ(items.size(), 2) << query.toStdString() << ": the cursor's own & and = stay encoded";
  EXPECT_EQ(items[0], "wait=25");
  ASSERT_TRUE(items[1].startsWith("cursor="));
  EXPECT_EQ(QUrl::fromPercentEncoding(items[1].mid(7).toLatin1()), "c+/=&?# é") << "byte-exact, \"+\" included";
  EXPECT_FALSE(items[1].contains('+'));
  EXPECT_EQ(requests[1].value("query").toString(), "") << "no query items, no query";

  for (const QJsonObject& request : requests) {
    EXPECT_EQ(request.value("headers").toObject().value("authorization").toString(), "Bearer tok-secret-1");
  }
  EXPECT_EQ(requests[0].value("method").toString(), "GET");
  EXPECT_FALSE(requests[0].value("headers").toObject().contains("content-type"));
  EXPECT_EQ(requests[2].value("method").toString(), "POST");
  EXPECT_EQ(requests[2].value("headers").toObject().value("content-type").toString(), "application/json");
  EXPECT_EQ(QJsonDocument::fromJson(requests[2].value("body").toString().toUtf8()).object(),
            QJsonObject({{"arguments", QJsonArray{"pairing-account"}}}));
}

TEST_F(RelayRequests, ARequestThatCannotBeBuiltCompletesAtOnceAndSendsNothing) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route("/p", {answerJson(QJsonObject{})}, "POST")}}});
  QJsonObject body{{"rate", std::nan("")}};
  ASSERT_TRUE(std::isnan(body.value("rate").toDouble())) << "Qt keeps the NaN that JSON cannot carry";
  for (const auto& [origin, requestBody] : std::vector<std::pair<QString, std::optional<QJsonObject>>>{
           {relay.origin(), body}, {QStringLiteral("no origin"), std::nullopt}}) {
    const Outcome outcome = send(origin, "/p", {}, requestBody);
    EXPECT_TRUE(outcome.beforeReturn);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.object);
  }
  runFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(relay.requests().empty());
}

TEST_F(RelayRequests, TheFakeAnswersTheDevelopmentServerEndpoints) {
  FakeRelay relay(QJsonObject{
      {"dev_commands", QJsonArray{QJsonObject{{"argv", QJsonArray{"pairing-account"}},
                                              {"answers", QJsonArray{answerJson(QJsonObject{{"state", "PAIRED"}})}}}}},
      {"dev_scenarios", QJsonArray{QJsonObject{{"id", "calm"}, {"label", "平稳"}}, QJsonObject{{"id", "storm"}, {"label", "繁忙"}}}}});
  const auto command = [&](const QJsonArray& arguments) {
    return send(relay.origin(), "/__dev/command", {}, QJsonObject{{"arguments", arguments}});
  };
  EXPECT_EQ(command({"pairing-account"}).object, QJsonObject({{"state", "PAIRED"}}));
  EXPECT_EQ(command({"pairing-code"}).status, 400) << "an unscripted command is unsupported";

  const Outcome initial = send(relay.origin(), "/__dev/control");
  ASSERT_TRUE(initial.object);
  EXPECT_EQ(initial.object->value("rate"), "normal");
  EXPECT_EQ(initial.object->value("scenario"), "calm");
  EXPECT_EQ(initial.object->value("scenarios").toArray().size(), 2);
  EXPECT_EQ(send(relay.origin(), "/__dev/control", {}, QJsonObject{{"rate", "burst"}}).object->value("rate"), "burst");
  EXPECT_EQ(send(relay.origin(), "/__dev/control", {}, QJsonObject{{"scenario", "storm"}}).object->value("scenario"), "storm");
  EXPECT_EQ(send(relay.origin(), "/__dev/control", {}, QJsonObject{{"scenario", "unknown"}}).status, 400);
  EXPECT_EQ(send(relay.origin(), "/__dev/control").object->value("scenario"), "storm");
}
