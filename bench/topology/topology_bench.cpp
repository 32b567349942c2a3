// The model's share of one diagram frame with 40 cards (20 clients with two conversations each, 20 machines
// with two folders each) and 100 packets spread over the stages: `positioned` (what the drawing asks for)
// plus the frame step, which lays the diagram out again and moves every packet. Baselines in the same run:
// copying the 40 laid-out cards, and 100 hub points computed bare (the least a frame can do per packet).
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <numbers>

#include "diagram_scene.hpp"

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
    FlightTopologyModel::Environment env = bench_scene::diagramEnvironment(media, wall);
    env.animationVisible = [] { return true; };
    model = std::make_unique<FlightTopologyModel>(settings, false, env);
    model->setViewSize(1100, 700);

    model->setSnapshot(bench_scene::diagramSnapshot(wall));
    model->setRelayState(FlightRelayState::connected);
    packets = bench_scene::diagramPackets(media);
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
