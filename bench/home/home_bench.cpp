// What the flight home model costs on the main thread: one events page of 500 events applied through
// receiveEvent against a 40-card snapshot (20 clients with two conversations each, 20 machines with two
// folders each) with the diagram model attached, and receiveTopology of a snapshot listing 1,000 calls.
// Baselines in the same run: Qt's bare decoding of the page's bytes, and the parser's reading of the
// snapshot document (what the relay client pays before the page sees either).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include "home/core/FlightHome.h"
#include "relay/core/InternetDateTime.h"
#include "relay/core/TopologyParser.h"

namespace {

constexpr double kNow = 1'772'359'200;  // 2026-03-01T10:00:00Z

class FixedClock : public FlightClock {
 public:
  double wallNow() const override { return kNow; }
  double monotonicNow() const override { return 1000; }
};

// Delayed work is dropped: the benchmark measures the intake, not the fades.
class NoScheduler : public FlightScheduler {
 public:
  void after(double, std::function<void()>) override {}
};

class LiveRelay : public FlightRelayClient {
 public:
  FlightRelayFacts facts() const override {
    FlightRelayFacts facts;
    facts.hasCredential = true;
    facts.lastSnapshotSucceeded = true;
    facts.eventStreamSucceeded = true;
    return facts;
  }
  void requestEarlySnapshot() override {}
  void retryNow() override {}
};

QString id(const char* prefix, int index) { return QString::fromLatin1(prefix) + QString::number(index); }
QString at(double seconds) { return formatInternetDateTime(kNow + seconds); }

// 40 cards; `calls` calls spread over the 40 links.
QJsonObject cardsDocument(int calls) {
  QJsonArray clients, machines, conversations, bindings, links, callList;
  for (int i = 0; i < 20; ++i) {
    clients.append(QJsonObject{{"id", id("c", i)}, {"name", id("Client ", i)}, {"connected", true}});
    machines.append(QJsonObject{{"id", i == 0 ? QString("m-self") : id("m", i)}, {"name", id("Machine ", i)},
                                {"online", true}, {"isSelf", i == 0}});
    for (int k = 0; k < 2; ++k) {
      const int route = i * 2 + k;
      conversations.append(QJsonObject{{"id", id("v", route)}, {"clientId", id("c", i)}, {"lane", k}, {"state", "idle"},
                                       {"startedAt", at(-600)}});
      bindings.append(QJsonObject{{"id", id("b", route)}, {"machineId", i == 0 ? QString("m-self") : id("m", i)},
                                  {"kind", "folder"}, {"label", id("project ", route)}, {"state", "idle"}});
      links.append(QJsonObject{{"id", id("l", route)}, {"conversationId", id("v", route)},
                               {"bindingId", id("b", route)}, {"state", "idle"}});
    }
  }
  for (int i = 0; i < calls; ++i) {
    const int route = i % 40;
    callList.append(QJsonObject{{"callId", id("k", i)}, {"conversationId", id("v", route)},
                                {"bindingId", id("b", route)}, {"linkId", id("l", route)}, {"op", "read"},
                                {"phase", i % 3 ? "started" : "returned"}, {"progressPhase", "started"},
                                {"receivedAt", at(-3 - i * 0.001)}, {"startedAt", at(-2)}, {"lastPhaseAt", at(-1)},
                                {"tool", "observe"}});
  }
  return {{"selfMachineId", "m-self"}, {"generatedAt", at(-10)}, {"clients", clients}, {"machines", machines},
          {"conversations", conversations}, {"bindings", bindings}, {"links", links}, {"calls", callList},
          {"phaseSupport", QJsonObject{{"acked", true}, {"started", true}, {"delivered", true}}}};
}

// 500 events: 125 calls, each received, started and returned on one of the 40 routes, times within the
// last few seconds, every fifth call failing in its folder.
QJsonArray eventPage() {
  QJsonArray events;
  const char* phases[] = {"received", "dispatched", "started", "returned"};
  for (int call = 0; call < 125; ++call) {
    const int route = call % 40;
    for (int step = 0; step < 4; ++step) {
      const bool fails = call % 5 == 0 && step == 3;
      QJsonObject event{{"id", id("e", call * 4 + step)}, {"ts", at(-4 + call * 0.02 + step * 0.005)},
                        {"conversationId", id("v", route)}, {"bindingId", id("b", route)},
                        {"op", call % 2 ? "write" : "read"}, {"phase", fails ? "error" : phases[step]},
                        {"callId", id("k", call)}, {"reactionTarget", "folder"}, {"tool", "observe"}};
      if (step == 3) {
        event.insert("ok", !fails);
        event.insert("durationMs", 12.5 + call);
      }
      if (fails) event.insert("failedAt", "folder");
      events.append(event);
    }
  }
  return events;
}

struct Page {
  QTemporaryDir folder;
  QSettings settings{folder.filePath("defaults.ini"), QSettings::IniFormat};
  FixedClock clock;
  NoScheduler scheduler;
  LiveRelay relay;
  std::unique_ptr<FlightTopologyModel> topology;
  std::unique_ptr<FlightHome> home;

  Page() {
    FlightTopologyModel::Environment diagram;
    diagram.mediaTime = [] { return 1000.0; };
    diagram.now = [] { return kNow; };
    diagram.random = [] { return 0.5; };
    diagram.motionAllowed = [] { return true; };
    diagram.animationVisible = [] { return true; };
    diagram.hostName = [] { return QStringLiteral("mac"); };
    topology = std::make_unique<FlightTopologyModel>(settings, false, diagram);
    topology->setViewSize(1100, 700);
    FlightHome::Environment env;
    env.clock = &clock;
    env.scheduler = &scheduler;
    env.relay = &relay;
    env.hostName = [] { return QStringLiteral("mac"); };
    env.reduceMotion = [] { return false; };
    env.bundleVersion = [] { return std::optional<QString>(); };
    env.bundleIdentifier = [] { return std::optional<QString>(); };
    home = std::make_unique<FlightHome>(*topology, FlightHomeViews{}, env);
  }
};

FlightTopologySnapshot parsed(const QJsonObject& document) {
  return *parseTopologyDocument(document, QStringLiteral("m-self"), 0);
}

void receiveEventPage(benchmark::State& state) {
  Page page;
  const FlightTopologySnapshot cards = parsed(cardsDocument(0));
  std::vector<QJsonObject> events;
  for (const QJsonValue event : eventPage()) events.push_back(event.toObject());
  for (auto _ : state) {
    state.PauseTiming();
    page.home->resetLiveData();
    page.home->receiveTopology(cards);
    state.ResumeTiming();
    for (const QJsonObject& event : events) page.home->receiveEvent(event, 0, false);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
}
BENCHMARK(receiveEventPage)->Unit(benchmark::kMillisecond);

void decodeEventPageBaseline(benchmark::State& state) {
  const QByteArray bytes = QJsonDocument(QJsonObject{{"cursor", "c1"}, {"events", eventPage()}}).toJson(QJsonDocument::Compact);
  for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(decodeEventPageBaseline)->Unit(benchmark::kMillisecond);

void receiveTopology1000Calls(benchmark::State& state) {
  Page page;
  const FlightTopologySnapshot snapshot = parsed(cardsDocument(1000));
  page.home->receiveTopology(snapshot);
  // The relay sends the same calls every 10 s: the steady state is what a page pays.
  for (auto _ : state) page.home->receiveTopology(snapshot);
}
BENCHMARK(receiveTopology1000Calls)->Unit(benchmark::kMillisecond);

void parseTopology1000CallsBaseline(benchmark::State& state) {
  const QJsonObject document = cardsDocument(1000);
  for (auto _ : state) benchmark::DoNotOptimize(parseTopologyDocument(document, QStringLiteral("m-self"), 0));
}
BENCHMARK(parseTopology1000CallsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
