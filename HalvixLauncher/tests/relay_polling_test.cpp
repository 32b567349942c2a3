// The relay client's polling loop end to end: the real client with its QNetworkAccessManager against the
// fake relay on 127.0.0.1, credential files in a private work directory, the test stepping the clock and
// calling refresh() as the owner's one-second timer would, and an owner that records every call.
#include "home/core/FlightRelayStatus.h"
#include "relay/core/FlightTopologyService.h"
#include "relay/core/InternetDateTime.h"
#include "support/RelayFixture.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonDocument>
#include <QSet>

using namespace testing_support;

namespace {

constexpr char kToken[] = "tok-secret-1";
const QString kTopology = QStringLiteral("/api/desktop/topology");
const QString kEvents = QStringLiteral("/api/desktop/events");

QJsonObject snapshotDocument(const QString& generatedAt = QStringLiteral("$now"), const QString& marker = {}) {
  QJsonObject document = QJsonDocument::fromJson(R"({
    "selfMachineId": "m-self",
    "clients": [{"id": "c1", "name": "Client A", "connected": true}],
    "machines": [{"id": "m-self", "name": "Mac", "online": true, "isSelf": true}],
    "conversations": [{"id": "v1", "clientId": "c1", "lane": 0, "state": "idle"}],
    "bindings": [{"id": "b1", "machineId": "m-self", "kind": "folder", "label": "proj", "state": "idle"}],
    "links": [{"id": "l1", "conversationId": "v1", "bindingId": "b1", "state": "idle"}]
  })").object();
  document.insert("generatedAt", generatedAt);
  if (!marker.isEmpty()) document.insert("marker", marker);
  return document;
}

QJsonObject event(const QString& id, const QString& ts = QStringLiteral("$now")) {
  return {{"id", id},         {"callId", "k-" + id}, {"conversationId", "v1"}, {"bindingId", "b1"},
          {"linkId", "l1"},   {"clientId", "c1"},    {"machineId", "m-self"},  {"tool", "observe"},
          {"ts", ts},         {"phase", "started"},  {"op", "read"}};
}

QJsonObject page(const QString& cursor, const QJsonArray& events, int holdMs = 0) {
  QJsonObject answer = answerJson(QJsonObject{{"cursor", cursor}, {"events", events}});
  if (holdMs > 0) answer.insert("hold_ms", holdMs);
  return answer;
}

// An idle long poll: the relay holds it a moment, then answers with no events.
QJsonObject idlePage(const QString& cursor) { return page(cursor, {}, 150); }

QStringList queries(const std::vector<QJsonObject>& requests) {
  QStringList result;
  for (const QJsonObject& request : requests) result << request.value("query").toString();
  return result;
}

// Every message the process logs, to show that the token never appears in one.
QStringList& loggedMessages() {
  static QStringList messages;
  return messages;
}

class RelayPolling : public ::testing::Test, protected WithCoreApplication {
 protected:
  RelayPolling() {
    loggedMessages().clear();
    previousHandler_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
      loggedMessages() << message;
    });
  }
  ~RelayPolling() override { qInstallMessageHandler(previousHandler_); }

  void TearDown() override {
    for (const QString& message : loggedMessages()) EXPECT_FALSE(message.contains(kToken)) << message.toStdString();
    EXPECT_FALSE(owner.serviceStatus.contains(kToken));
  }

  void pointAt(const FakeRelay& relay) { files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), kToken); }

  // Calls refresh() and waits until the owner heard `call` (counted from the calls recorded so far).
  bool refreshUntil(const QString& call) {
    const qsizetype before = owner.calls.size();
    service.refresh();
    return runUntil([&] { return owner.calls.mid(before).contains(call); });
  }
  bool waitFor(const QString& call) {
    return runUntil([&] { return owner.calls.contains(call); });
  }
  // Gives a request that should not be sent the time to show up in the relay's log anyway.
  static void settle() { runFor(std::chrono::milliseconds(300)); }

  CredentialFiles files;
  RecordingOwner owner;
  SteppedClock clock;
  FlightTopologyService service{owner, clock, std::nullopt};

 private:
  QtMessageHandler previousHandler_ = nullptr;
};

}  // namespace

TEST_F(RelayPolling, SnapshotThenLongPollDeliversEachEventOnceInPageOrder) {
  FakeRelay relay(QJsonObject{
      {"now", "2026-03-01T09:59:58.000Z"},
      {"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())}),
                            route(kEvents, {page("c+/=&1", {event("e1"), event("e2"), event("e1")}),
                                            page("c2", {event("e2"), event("e3")}), idlePage("c3")})}}});
  pointAt(relay);

  ASSERT_TRUE(refreshUntil("receiveTopology"));
  EXPECT_EQ(owner.take(), QStringList({"credentialAvailable", "resetLiveData", "activeConnectionChanged", "receiveTopology"}));
  EXPECT_DOUBLE_EQ(service.serverClockOffset(), 2.0) << "the local clock runs 2 s ahead of the relay's";
  EXPECT_EQ(owner.snapshots.at(0).generatedAt, clock.wall) << "a fresh snapshot is dated at its reception";
  EXPECT_TRUE(service.previouslyConnected());
  EXPECT_EQ(service.relayHost(), "127.0.0.1");

  ASSERT_TRUE(refreshUntil("receiveEvent(e2)"));
  ASSERT_TRUE(refreshUntil("receiveEvent(e3)"));
  EXPECT_EQ(owner.take(), QStringList({"credentialAvailable", "topologyStreamRecovered", "receiveEvent(e1)",
                                       "receiveEvent(e2)", "credentialAvailable", "topologyStreamRecovered",
                                       "receiveEvent(e3)"}));
  EXPECT_EQ(owner.events.at(0).clockOffset, 2.0);
  EXPECT_FALSE(owner.events.at(0).replay);

  const std::vector<QJsonObject> topology = relay.requests(kTopology);
  ASSERT_EQ(topology.size(), 1u) << "no second snapshot within 10 s";
  EXPECT_EQ(topology[0].value("query").toString(), "");
  EXPECT_EQ(topology[0].value("headers").toObject().value("authorization").toString(), QStringLiteral("Bearer ") + kToken);
  EXPECT_FALSE(topology[0].value("headers").toObject().contains("content-type"));
  EXPECT_EQ(queries(relay.requests(kEvents)), QStringList({"wait=25", "wait=25&cursor=c%2B%2F%3D%261"}));
  EXPECT_EQ(service.cursor(), "c2");

  // Ten seconds after the first snapshot the next one is due, even when the wall clock jumps back a day.
  clock.wall -= 86400;
  clock.monotonic += 9;
  service.refresh();
  settle();
  EXPECT_EQ(relay.requests(kTopology).size(), 1u);
  clock.monotonic += 1;
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  EXPECT_EQ(relay.requests(kTopology).size(), 2u);
}

TEST_F(RelayPolling, FailuresBackOffWithTheirCategoryAndText) {
  struct Row {
    const char* what;
    QJsonObject answer;  // of the topology request; a "closed" member means the relay is gone
    FlightTopologyService::ErrorCategory category;
    double delay;
    const char* text;
  };
  const QJsonObject foreign = [] {
    QJsonObject document = snapshotDocument();
    document.insert("selfMachineId", "m-other");
    return document;
  }();
  const std::vector<Row> rows = {
      {"404", answerStatus(404), FlightTopologyService::ErrorCategory::http, 120, "云端暂不支持实时拓扑或通讯"},
      {"503", answerStatus(503), FlightTopologyService::ErrorCategory::http, 30, "云端拓扑暂时不可用"},
      {"a 200 whose snapshot does not parse", answerJson(foreign), FlightTopologyService::ErrorCategory::decode, 30,
       "云端拓扑数据不可用"},
      {"a 200 with an array", answerJson(QJsonArray{}), FlightTopologyService::ErrorCategory::decode, 30,
       "云端拓扑数据不可用"},
      {"a redirect", QJsonObject{{"redirect", "http://127.0.0.1:9/"}}, FlightTopologyService::ErrorCategory::http, 30,
       "云端拓扑数据不可用"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingOwner rowOwner;
    FlightTopologyService rowService(rowOwner, clock, std::nullopt);
    FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(kTopology, {row.answer})}}});
    pointAt(relay);
    rowService.refresh();
    ASSERT_TRUE(runUntil([&] { return rowOwner.calls.contains("updateRelayState"); }));
    EXPECT_EQ(rowOwner.serviceStatus, row.text);
    EXPECT_EQ(rowService.errorCategory(), row.category);
    EXPECT_TRUE(rowService.isRetrying());
    EXPECT_EQ(rowService.retryCount(), 1);
    EXPECT_EQ(rowOwner.calls.mid(rowOwner.calls.indexOf("clearObservedFrom")),
              QStringList({"clearObservedFrom", "updateMetrics", QStringLiteral("setServiceStatus(%1)").arg(row.text),
                           "updateRelayState"}));

    clock.monotonic += row.delay - 0.5;
    rowService.refresh();
    settle();
    EXPECT_EQ(relay.requests(kTopology).size(), 1u) << "nothing is sent during the back-off";
    clock.monotonic += 0.5;
    rowService.refresh();
    EXPECT_TRUE(runUntil([&] { return relay.requests(kTopology).size() == 2; }));
    runUntil([&] { return rowOwner.calls.count("updateRelayState") == 2; });
  }
}

TEST_F(RelayPolling, AClosedPortIsANetworkFailure) {
  quint16 port = 0;
  {
    FakeRelay gone(QJsonObject{});
    port = gone.port();
  }
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(port), kToken);
  service.refresh();
  ASSERT_TRUE(waitFor("updateRelayState"));
  EXPECT_EQ(service.errorCategory(), FlightTopologyService::ErrorCategory::network);
  EXPECT_EQ(owner.serviceStatus, "云端连接已断开，正在等待网络恢复");
}

TEST_F(RelayPolling, RejectedCredentialStaysSilentUntilCredentialsChange) {
  for (const int status : {401, 403}) {
    SCOPED_TRACE(status);
    RecordingOwner rowOwner;
    FlightTopologyService rowService(rowOwner, clock, std::nullopt);
    FakeRelay relay(QJsonObject{
        {"routes", QJsonArray{route(kTopology, {answerStatus(status), answerJson(snapshotDocument())}),
                              route(kEvents, {idlePage("c1")})}}});
    pointAt(relay);
    rowService.refresh();
    ASSERT_TRUE(runUntil([&] { return rowOwner.calls.contains("credentialRejected(false)") ||
                                      rowOwner.calls.contains("credentialRejected(true)"); }));
    EXPECT_EQ(rowOwner.calls.last(), QStringLiteral("credentialRejected(%1)").arg(status == 403 ? "true" : "false"));
    EXPECT_FALSE(rowOwner.calls.contains("updateRelayState")) << "an authentication failure is no retry";
    EXPECT_EQ(rowService.accountInactive(), status == 403);
    EXPECT_EQ(rowService.errorCategory(), FlightTopologyService::ErrorCategory::auth);
    EXPECT_FALSE(rowService.hasCredential());
    rowOwner.calls.clear();

    for (int step = 0; step < 3; ++step) {
      clock.monotonic += 60;
      rowService.refresh();
      rowService.retryNow();
    }
    settle();
    EXPECT_EQ(rowOwner.calls, QStringList({"credentialMissing", "credentialMissing", "credentialMissing"}));
    EXPECT_EQ(relay.requests(kTopology).size(), 1u) << "no request for the rejected identity";

    rowOwner.calls.clear();
    rowService.credentialsDidChange();
    ASSERT_TRUE(runUntil([&] { return rowOwner.calls.contains("receiveTopology"); }));
    EXPECT_EQ(rowOwner.calls, QStringList({"resetLiveData", "credentialAvailable", "resetLiveData",
                                           "activeConnectionChanged", "receiveTopology"}));
    EXPECT_FALSE(rowService.accountInactive());
    EXPECT_EQ(rowService.errorCategory(), std::nullopt);
  }
}

TEST_F(RelayPolling, ExpiredCursorRecoversThroughASnapshotAndDrainsWithReplays) {
  FakeRelay relay(QJsonObject{
      {"now", "2026-03-01T10:00:00.000Z"},
      {"routes",
       QJsonArray{route(kTopology, {answerJson(snapshotDocument("$now-5s", "first")),
                                    answerJson(snapshotDocument("$now", "recovery"))}),
                  route(kEvents, {page("c1", {event("e1", "$now-6s")}), answerStatus(410),
                                  page("d1", {event("r0", "$now-1s"), event("r1", "$now"), event("e1", "$now-6s"),
                                              event("r2", "$now+1ms")}),
                                  page("d2", {}), idlePage("d3")})}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  ASSERT_TRUE(refreshUntil("receiveEvent(e1)"));
  owner.calls.clear();

  service.refresh();  // the poll that learns the cursor expired
  ASSERT_TRUE(runUntil([&] { return relay.requests(kEvents).size() == 2 && owner.calls.contains("resetLiveData"); }));
  EXPECT_EQ(owner.calls, QStringList({"credentialAvailable", "resetLiveData"})) << "an expired cursor is no failure";
  EXPECT_EQ(service.cursor(), std::nullopt);

  // The next step takes the recovery snapshot at once and polls no events until it is in.
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  EXPECT_EQ(relay.requests(kEvents).size(), 2u);
  EXPECT_EQ(owner.snapshots.back().wirePayload.value("marker"), "recovery");
  EXPECT_TRUE(service.drainingExpiredCursor());
  EXPECT_EQ(service.recoveryCutoff(), readInternetDateTime(u"2026-03-01T10:00:00.000Z")) << "in server time";

  // Draining: pages back to back with wait=0 until an empty one; events up to the cutoff are replays.
  owner.calls.clear();
  service.refresh();
  ASSERT_TRUE(runUntil([&] { return !service.drainingExpiredCursor(); }));
  EXPECT_EQ(owner.calls.filter("receiveEvent"), QStringList({"receiveEvent(r0,replay)", "receiveEvent(r1,replay)",
                                                             "receiveEvent(e1,replay)", "receiveEvent(r2)"}));
  EXPECT_EQ(service.recoveryCutoff(), std::nullopt);
  ASSERT_TRUE(refreshUntil("topologyStreamRecovered"));
  EXPECT_EQ(queries(relay.requests(kEvents)),
            QStringList({"wait=25", "wait=25&cursor=c1", "wait=0", "wait=0&cursor=d1", "wait=25&cursor=d2"}));
}

// A pairing approved while the owner's page is out of sight: the owner takes no steps, yet the snapshot the
// credential change asks for brings one events poll with it, so the state is connected once the relay answered both;
// then nothing runs until the page is seen again and steps on from the new stream's cursor.
TEST_F(RelayPolling, ACredentialChangeOutOfSightEndsConnectedAndThenWaitsForTheNextStep) {
  FakeRelay relay(QJsonObject{
      {"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument("$now", "before")),
                                              answerJson(snapshotDocument("$now", "after"))}),
                            route(kEvents, {page("c1", {event("e1")}), page("n1", {event("n1")}),
                                            page("n2", {event("n2")})})}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  ASSERT_TRUE(refreshUntil("receiveEvent(e1)"));

  // Out of sight from here: no refresh() until the end. The new pairing wrote another token.
  const QString newToken = QStringLiteral("tok-secret-2");
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port()), newToken);
  owner.calls.clear();
  service.credentialsDidChange();
  ASSERT_TRUE(waitFor("receiveEvent(n1)"));
  EXPECT_EQ(owner.take(), QStringList({"resetLiveData", "credentialAvailable", "resetLiveData", "activeConnectionChanged",
                                       "receiveTopology", "topologyStreamRecovered", "receiveEvent(n1)"}));
  EXPECT_EQ(owner.snapshots.back().wirePayload.value("marker"), "after");
  EXPECT_EQ(flightRelayState(FlightRelayFacts::of(service), false, owner.snapshots.back()), FlightRelayState::connected);

  // Nothing is out, and the client sends only from a step or a reply: the relay hears no more.
  EXPECT_FALSE(service.requestsInFlight());
  ASSERT_EQ(relay.requests(kTopology).size(), 2u);
  const std::vector<QJsonObject> polls = relay.requests(kEvents);
  EXPECT_EQ(queries(polls), QStringList({"wait=25", "wait=25"})) << "the new stream polls without the old cursor";
  EXPECT_EQ(polls.back().value("headers").toObject().value("authorization").toString(), "Bearer " + newToken);

  // Seen again: the next step polls on from the new cursor; the snapshot waits for its 10 s.
  ASSERT_TRUE(refreshUntil("receiveEvent(n2)"));
  EXPECT_EQ(queries(relay.requests(kEvents)).last(), "wait=25&cursor=n1");
  EXPECT_EQ(relay.requests(kTopology).size(), 2u);
}

TEST_F(RelayPolling, AReplyForAnEarlierStreamIsDropped) {
  FakeRelay relay(QJsonObject{
      {"routes", QJsonArray{route(kTopology, {QJsonObject{{"hold_ms", 800}, {"json", snapshotDocument("$now", "stale")}},
                                              answerJson(snapshotDocument("$now", "fresh"))}),
                            route(kEvents, {idlePage("c1")})}}});
  pointAt(relay);
  service.refresh();
  ASSERT_TRUE(runUntil([&] { return relay.requests(kTopology).size() == 1; }));
  service.credentialsDidChange();
  ASSERT_TRUE(waitFor("receiveTopology"));
  runFor(std::chrono::milliseconds(1500));
  ASSERT_EQ(owner.snapshots.size(), 1u);
  EXPECT_EQ(owner.snapshots[0].wirePayload.value("marker"), "fresh");
}

TEST_F(RelayPolling, ManualRetriesAreOneSecondApart) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(kTopology, {answerStatus(503)})}}});
  pointAt(relay);
  service.refresh();
  ASSERT_TRUE(waitFor("updateRelayState"));
  owner.calls.clear();

  service.retryNow();
  ASSERT_TRUE(waitFor("updateRelayState"));
  clock.monotonic += 0.9;
  service.retryNow();
  settle();
  EXPECT_EQ(relay.requests(kTopology).size(), 2u) << "the second retry within a second sends nothing";
  clock.monotonic += 0.1;
  service.retryNow();
  EXPECT_TRUE(runUntil([&] { return relay.requests(kTopology).size() == 3; }));
}

TEST_F(RelayPolling, RemovedCredentialFilesEndTheStreamOnce) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())}),
                                                     route(kEvents, {idlePage("c1")})}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  owner.calls.clear();

  files.removeAll();
  service.refresh();
  service.refresh();
  service.refresh();
  EXPECT_EQ(owner.take(), QStringList({"resetLiveData", "activeConnectionChanged", "credentialMissing",
                                       "credentialMissing", "credentialMissing"}));
  EXPECT_FALSE(service.hasCredential());
  EXPECT_EQ(service.relayHost(), std::nullopt);

  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  EXPECT_EQ(owner.take(), QStringList({"credentialAvailable", "resetLiveData", "activeConnectionChanged", "receiveTopology"}))
      << "the same files again start a fresh stream";
}

TEST_F(RelayPolling, RoundTripIsTheMeanOfTheLastThreeSnapshots) {
  const QJsonObject snapshot = answerJson(snapshotDocument());
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(kTopology, {snapshot, snapshot, snapshot, snapshot, answerStatus(503), snapshot}),
                                                     route(kEvents, {idlePage("c1")})}}});
  pointAt(relay);
  // The clock moves while each request is out: replies only arrive once the test runs the event loop.
  const auto snapshotAfter = [&](double seconds) {
    const qsizetype before = owner.snapshots.size();
    service.refresh();
    clock.monotonic += seconds;
    return runUntil([&] { return owner.snapshots.size() > static_cast<std::size_t>(before); });
  };
  for (const double seconds : {0.1, 0.2, 0.3, 0.4}) {
    ASSERT_TRUE(snapshotAfter(seconds));
    clock.monotonic += FlightTopologyService::kTopologyInterval;
  }
  EXPECT_NEAR(*service.rttMs(), 300, 1e-6);

  service.refresh();
  ASSERT_TRUE(waitFor("updateRelayState"));
  EXPECT_EQ(service.rttMs(), std::nullopt) << "a failure clears the figure";
  clock.monotonic += FlightTopologyService::kFailureBackoff;
  ASSERT_TRUE(snapshotAfter(0.5));
  EXPECT_NEAR(*service.rttMs(), 400, 1e-6) << "the older samples still count: 300, 400 and 500 ms";
}

TEST_F(RelayPolling, AnInvalidPageIsRefusedWholeAndAskedForAgain) {
  QJsonObject broken = event("x2");
  broken.insert("op", "delete");
  FakeRelay relay(QJsonObject{
      {"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())}),
                            route(kEvents, {page("c1", {event("e1")}), page("c2", {event("x1"), broken}),
                                            page("c3", {event("x1"), event("x2")}), idlePage("c4")})}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  ASSERT_TRUE(refreshUntil("receiveEvent(e1)"));
  ASSERT_TRUE(refreshUntil("updateRelayState"));
  EXPECT_EQ(owner.serviceStatus, "云端拓扑数据不可用");
  EXPECT_EQ(service.errorCategory(), FlightTopologyService::ErrorCategory::decode);
  EXPECT_EQ(service.cursor(), "c1") << "the refused page's cursor is not taken";
  EXPECT_FALSE(owner.calls.contains("receiveEvent(x1)")) << "not even the page's valid events";

  // After the back-off a snapshot comes first; it does not clear the events failure, the next page does.
  clock.monotonic += FlightTopologyService::kFailureBackoff;
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  EXPECT_EQ(service.errorCategory(), FlightTopologyService::ErrorCategory::decode);
  owner.calls.clear();
  ASSERT_TRUE(refreshUntil("receiveEvent(x2)"));
  EXPECT_EQ(owner.calls, QStringList({"credentialAvailable", "topologyStreamRecovered", "receiveEvent(x1)", "receiveEvent(x2)"}));
  EXPECT_EQ(service.errorCategory(), std::nullopt);
  EXPECT_EQ(queries(relay.requests(kEvents)).mid(0, 3),
            QStringList({"wait=25", "wait=25&cursor=c1", "wait=25&cursor=c1"}));
}

// A backend command or development-server control is a request of its own: the stream restarting under it (a
// new account, a new scenario) leaves it running to its answer.
TEST_F(RelayPolling, AOneOffRequestOutlivesAStreamRestart) {
  QJsonObject held = answerJson(QJsonObject{{"state", "PAIRED"}});
  held.insert("hold_ms", 300);
  FakeRelay relay(QJsonObject{
      {"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())}), route(kEvents, {idlePage("c1")})}},
      {"dev_commands", QJsonArray{QJsonObject{{"argv", QJsonArray{"pairing-account"}}, {"answers", QJsonArray{held}}}}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  const auto credential = service.credential();
  ASSERT_TRUE(credential);
  std::optional<int> status;
  std::optional<QJsonObject> reply;
  service.request(QStringLiteral("/__dev/command"), *credential, {}, QJsonObject{{"arguments", QJsonArray{"pairing-account"}}},
                  [&](const std::optional<QJsonObject>& object, int code) {
                    reply = object;
                    status = code;
                  });
  service.resetSandboxStream();
  ASSERT_TRUE(runUntil([&] { return status.has_value(); }));
  EXPECT_EQ(*status, 200);
  EXPECT_EQ(reply, QJsonObject({{"state", "PAIRED"}}));
}

TEST_F(RelayPolling, EarlySnapshotAndSandboxStreamRestart) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())}),
                                                     route(kEvents, {idlePage("c1")})}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));

  // The event intake asks for a snapshot before the 10 s are over.
  clock.monotonic += 2;
  service.requestEarlySnapshot();
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  EXPECT_EQ(relay.requests(kTopology).size(), 2u);

  owner.calls.clear();
  const quint64 generation = service.streamGeneration();
  service.resetSandboxStream();
  ASSERT_TRUE(waitFor("receiveTopology"));
  EXPECT_EQ(owner.calls, QStringList({"resetLiveData", "credentialAvailable", "resetLiveData", "activeConnectionChanged",
                                      "receiveTopology"}));
  EXPECT_GT(service.streamGeneration(), generation);
  EXPECT_EQ(relay.requests(kTopology).size(), 3u) << "the restarted stream takes its snapshot at once";
}

// The fake relay's made-up stream (for benchmarks and demos) plays by the relay's rules: each call's phases
// arrive once, in order, page after page on the cursor, and a poll with nothing due waits for the next event.
TEST_F(RelayPolling, TheFakeRelaysMadeUpStreamDeliversEveryPhaseOnceAndInOrder) {
  const QJsonArray routes{QJsonObject{{"conversationId", "v1"}, {"bindingId", "b1"}, {"linkId", "l1"},
                                      {"clientId", "c1"}, {"machineId", "m-self"}}};
  FakeRelay relay(QJsonObject{
      {"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())})}},
      {"event_stream", QJsonObject{{"calls_per_second", 20}, {"span_ms", 100}, {"phases", QJsonArray{"received", "started", "returned"}},
                                   {"routes", routes}}}});
  pointAt(relay);
  ASSERT_TRUE(refreshUntil("receiveTopology"));
  for (int poll = 0; poll < 40 && owner.events.size() < 9; ++poll) {
    ASSERT_TRUE(refreshUntil("topologyStreamRecovered")) << "poll " << poll;
  }
  ASSERT_GE(owner.events.size(), 9u);
  QHash<QString, QStringList> phases;
  QSet<QString> ids;
  double last = 0;
  for (const RecordingOwner::Event& e : owner.events) {
    EXPECT_FALSE(ids.contains(e.event.value("id").toString())) << "each event once";
    ids.insert(e.event.value("id").toString());
    phases[e.event.value("callId").toString()] << e.event.value("phase").toString();
    const double at = *readInternetDateTime(e.event.value("ts").toString());
    EXPECT_GE(at, last) << "in time order";
    last = at;
  }
  // A call the stream was already into when the client joined shows its later phases only.
  const QStringList order{"received", "started", "returned"};
  for (auto it = phases.cbegin(); it != phases.cend(); ++it) {
    const qsizetype first = order.indexOf(it->front());
    ASSERT_GE(first, 0) << it.key().toStdString();
    EXPECT_EQ(*it, order.mid(first, it->size())) << it.key().toStdString();
  }
  // Every poll after the first names the cursor of the page before.
  const auto polls = relay.requests(kEvents);
  ASSERT_GE(polls.size(), 2u);
  EXPECT_TRUE(polls[1].value("query").toString().contains("cursor=t"));
}

// A fake relay on a sped-up clock dates its snapshots and its stream's calls from its start time at that speed,
// so a fast stream carries times a launcher on the same scaled desktop clock reads as now. Each relay time is
// bracketed by the real times around the request that read it.
TEST_F(RelayPolling, TheFakeRelaysClockRunsAtTheScaleAsked) {
  using Real = std::chrono::steady_clock;
  constexpr double kScale = 50;
  constexpr double kStart = 1772359200;  // 2026-03-01T10:00:00Z
  const QJsonArray routes{QJsonObject{{"conversationId", "v1"}, {"bindingId", "b1"}, {"linkId", "l1"},
                                      {"clientId", "c1"}, {"machineId", "m-self"}}};
  const Real::time_point starting = Real::now();
  FakeRelay relay(QJsonObject{{"clock_scale", kScale},
                              {"start_ms", kStart * 1000},
                              {"routes", QJsonArray{route(kTopology, {answerJson(snapshotDocument())})}},
                              {"event_stream", QJsonObject{{"calls_per_second", 2}, {"routes", routes}}}});
  const Real::time_point started = Real::now();
  pointAt(relay);
  const auto seconds = [](Real::duration d) { return std::chrono::duration<double>(d).count(); };
  const double rounding = 0.002;  // times travel in whole milliseconds
  double previous = kStart;
  for (int round = 0; round < 2; ++round) {
    if (round > 0) {
      runFor(std::chrono::milliseconds(300));
      clock.advance(FlightTopologyService::kTopologyInterval);
    }
    const Real::time_point before = Real::now();
    ASSERT_TRUE(refreshUntil("receiveTopology")) << "round " << round;
    const Real::time_point after = Real::now();
    // The stepped clock stands still, so the offset names the relay's time of the snapshot.
    const double relayTime = clock.wallNow() - service.serverClockOffset();
    EXPECT_GE(relayTime - kStart, kScale * seconds(before - started) - rounding) << "round " << round;
    EXPECT_LE(relayTime - kStart, kScale * seconds(after - starting) + rounding) << "round " << round;
    EXPECT_GT(relayTime, previous);
    previous = relayTime;
  }
  // The stream's calls are dated on the same clock: never before its start nor after the relay's present.
  for (int poll = 0; poll < 40 && owner.events.empty(); ++poll) ASSERT_TRUE(refreshUntil("topologyStreamRecovered"));
  ASSERT_FALSE(owner.events.empty());
  const double present = kStart + kScale * seconds(Real::now() - starting) + rounding;
  for (const RecordingOwner::Event& e : owner.events) {
    const double at = *readInternetDateTime(e.event.value("ts").toString());
    EXPECT_GE(at, kStart);
    EXPECT_LE(at, present);
  }
}
