// The model's share of one diagram frame with 40 cards (20 clients with two conversations each, 20 machines
// with two folders each) and 100 packets spread over the stages: `positioned` (what the drawing asks for)
// plus the frame step, which lays the diagram out again and moves every packet. Baselines in the same run:
// copying the 40 laid-out cards, and 100 hub points computed bare (the least a frame can do per packet).
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <numbers>

#include "topology/core/FlightTopologyModel.h"

namespace {

struct Scene {
  QTemporaryDir folder;
  QSettings settings{folder.filePath("defaults.ini"), QSettings::IniFormat};
  double media = 1000;
  FlightTime wall = 1'700'000'000;
  std::unique_ptr<FlightTopologyModel> model;
  std::vector<StarPacket> packets;

  Scene()
  {
    FlightTopologyModel::Environment env;
    env.mediaTime = [this] { return media; };
    env.now = [this] { return wall; };
    env.random = [] { return 0.5; };
    env.motionAllowed = [] { return true; };
    env.animationVisible = [] { return true; };
    model = std::make_unique<FlightTopologyModel>(settings, false, env);
    model->setViewSize(1100, 700);

    FlightTopologySnapshot s;
    s.clientsKnown = true;
    for (int i = 0; i < 20; ++i) {
      const QString n = QString::number(i);
      FlightTopologyNode client;
      client.id = "client-" + n;
      client.name = "Client " + n;
      client.online = true;
      client.trust = "verified";
      s.clients.push_back(client);
      FlightTopologyNode machine;
      machine.id = "machine-" + n;
      machine.name = "Machine " + n;
      machine.online = true;
      machine.local = i == 0;
      machine.status = "在线";
      s.machines.push_back(machine);
      for (int k = 0; k < 2; ++k) {
        FlightConversation c;
        c.id = "conv-" + n + "-" + QString::number(k);
        c.clientId = client.id;
        c.state = "active";
        c.startedAt = wall - 600;
        s.conversations.push_back(c);
        FlightBinding b;
        b.id = "bind-" + n + "-" + QString::number(k);
        b.machineId = machine.id;
        b.kind = "folder";
        b.label = "project " + QString::number(k);
        s.bindings.push_back(b);
      }
    }
    model->setSnapshot(s);
    model->setRelayState(FlightRelayState::connected);

    for (int i = 0; i < 100; ++i) {
      StarPacket p;
      const QString client = QString::number(i % 20), machine = QString::number((i * 7) % 20);
      p.id = "call-" + QString::number(i);
      p.leftId = "client-" + client;
      p.rightId = "machine-" + machine;
      p.returning = i % 3 == 0;
      p.conversationId = "conv-" + client + "-0";
      p.bindingId = "bind-" + machine + "-1";
      p.observed = "started";
      p.stage = i % 5;
      p.t = 0.1 + 0.008 * i;
      p.orbitStart = -1;
      p.orbitEnd = 1.5;
      p.hold = 5;
      p.started = media;
      packets.push_back(p);
    }
    model->tick(true);  // first frame stores the route geometry
  }
};

void BM_ModelFrame(benchmark::State& state)
{
  Scene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.model->animation().packets = scene.packets;
    scene.media += 1.0 / 60;
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.model->positioned());
    scene.model->tick(true);
  }
  state.counters["cards"] = double(scene.model->positioned().nodes.size());
  state.counters["packets"] = double(scene.packets.size());
}
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMicrosecond);

void BM_BaselineCopyCards(benchmark::State& state)
{
  Scene scene;
  const std::vector<StarNode> cards = scene.model->positioned().nodes;
  for (auto _ : state) {
    std::vector<StarNode> copy = cards;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_BaselineCopyCards)->Unit(benchmark::kMicrosecond);

void BM_BaselineHubPoints(benchmark::State& state)
{
  Scene scene;
  const FlightHub::Geometry g = scene.model->positioned().geometry;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      benchmark::DoNotOptimize(hubPoint(g, i * 0.0628));
  }
}
BENCHMARK(BM_BaselineHubPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
