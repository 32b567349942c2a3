// What one topology reply and one events page cost the relay client on the main thread: the snapshot parser
// on a large account (200 clients, 200 machines, 2,000 conversations, bindings and links, 1,000 calls) and
// the validation plus delivery of a 1,000-event page, each beside Qt's bare decoding of the same bytes.
#include "relay/core/RelayEvents.h"
#include "relay/core/TopologyParser.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString id(const char* prefix, int index) { return QString::fromLatin1(prefix) + QString::number(index); }

QJsonObject largeTopology() {
  constexpr int kNodes = 200;
  constexpr int kRoutes = 2000;
  constexpr int kCalls = 1000;
  QJsonArray clients, machines, conversations, bindings, links, calls;
  for (int index = 0; index < kNodes; ++index) {
    clients.append(QJsonObject{{"id", id("c", index)}, {"name", id("Client ", index)}, {"connected", index % 3 != 0},
                               {"trust", "verified"}, {"productKey", "agent"}});
    machines.append(QJsonObject{{"id", index == 0 ? QString("m-self") : id("m", index)},
                                {"name", id("Machine ", kNodes - index)},
                                {"online", index % 4 != 0},
                                {"platform", index % 2 ? "macOS Desktop" : "Ubuntu Server"},
                                {"background", QJsonArray{QJsonObject{{"id", id("bg", index)}, {"conversationId", "v0"},
                                                                      {"label", "watch"}, {"state", "running"},
                                                                      {"startedAt", "2026-03-01T09:00:00Z"}}}}});
  }
  for (int index = 0; index < kRoutes; ++index) {
    conversations.append(QJsonObject{{"id", id("v", index)}, {"clientId", id("c", index % kNodes)}, {"lane", index % 7},
                                     {"state", "active"}, {"lastPhase", "started"}, {"inflightCount", index % 2},
                                     {"lastEventAt", "2026-03-01T09:59:59.500Z"}, {"startedAt", "2026-03-01T09:00:00Z"}});
    bindings.append(QJsonObject{{"id", id("b", index)}, {"machineId", index % kNodes == 0 ? QString("m-self") : id("m", index % kNodes)},
                                {"kind", "folder"}, {"label", id("project ", index)}, {"state", "idle"},
                                {"inflightCount", index % 5 == 0 ? 1 : 0}, {"lastEventAt", "2026-03-01T09:59:59Z"}});
    links.append(QJsonObject{{"id", id("l", index)}, {"conversationId", id("v", index)}, {"bindingId", id("b", index)},
                             {"state", "active"}, {"lastPhase", "started"}, {"inflightCount", 1}});
  }
  for (int index = 0; index < kCalls; ++index) {
    calls.append(QJsonObject{{"callId", id("k", index)}, {"conversationId", id("v", index)}, {"bindingId", id("b", index)},
                             {"linkId", id("l", index)}, {"op", "read"}, {"phase", "started"}, {"progressPhase", "started"},
                             {"receivedAt", "2026-03-01T09:59:58.000Z"}, {"lastPhaseAt", "2026-03-01T09:59:59.250Z"},
                             {"tool", "observe"}});
  }
  return {{"selfMachineId", "m-self"}, {"generatedAt", "2026-03-01T10:00:00.000Z"}, {"clients", clients},
          {"machines", machines},      {"conversations", conversations},             {"bindings", bindings},
          {"links", links},            {"calls", calls},
          {"phaseSupport", QJsonObject{{"acked", true}, {"delivered", true}, {"started", true}}}};
}

QJsonObject eventsPage() {
  QJsonArray events;
  for (int index = 0; index < 1000; ++index) {
    events.append(QJsonObject{{"id", id("e", index)}, {"callId", id("k", index)}, {"conversationId", "v1"},
                              {"bindingId", "b1"}, {"linkId", "l1"}, {"clientId", "c1"}, {"machineId", "m-self"},
                              {"tool", "observe"}, {"ts", "2026-03-01T10:00:00.250Z"}, {"phase", "returned"},
                              {"op", "read"}, {"durationMs", 120}, {"ok", true}});
  }
  return {{"cursor", "c1"}, {"events", events}};
}

void BM_DecodeTopologyBytes(benchmark::State& state) {
  const QByteArray bytes = QJsonDocument(largeTopology()).toJson(QJsonDocument::Compact);
  for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).object());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeTopologyBytes)->Unit(benchmark::kMillisecond);

void BM_ParseTopology(benchmark::State& state) {
  const QJsonObject document = largeTopology();
  for (auto _ : state) {
    auto snapshot = parseTopologyDocument(document, QStringLiteral("m-self"), 1.5);
    if (!snapshot) state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_ParseTopology)->Unit(benchmark::kMillisecond);

void BM_DecodeEventsPageBytes(benchmark::State& state) {
  const QByteArray bytes = QJsonDocument(eventsPage()).toJson(QJsonDocument::Compact);
  for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).object());
}
BENCHMARK(BM_DecodeEventsPageBytes)->Unit(benchmark::kMicrosecond);

void BM_ValidateAndDeliverEventsPage(benchmark::State& state) {
  const QJsonObject body = eventsPage();
  const auto cutoff = std::optional<FlightTime>(1772359200.0);
  for (auto _ : state) {
    SeenEventWindow seen;
    int delivered = 0;
    const auto page = readRelayEventsPage(body);
    if (!page) state.SkipWithError("the page is not valid");
    deliverEvents(*page, seen, true, cutoff, [&](const QJsonObject&, bool) {
      ++delivered;
      return true;
    });
    benchmark::DoNotOptimize(delivered);
  }
}
BENCHMARK(BM_ValidateAndDeliverEventsPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
