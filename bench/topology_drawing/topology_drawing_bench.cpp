// One full frame of the diagram (`draw` into a 1,100 x 700 image, offscreen) with 40 cards (20 clients and 20
// machines with two rows each, one client and one machine open) and 100 packets spread over the stages, at
// scale 1 and 2: a frame in a running animation (the still layers painted by an earlier frame), a frame while
// the pointer moves from card to card (hover fades), and a first frame (every layer painted afresh, as after a
// resize or a change of the cards). Baseline in the same run:
// filling the same image with one colour through QPainter, and copying a cached image of its size onto it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include "OffscreenBenchmarks.h"
#include "topology/FlightTopology.h"

#include "../topology/diagram_scene.hpp"

namespace {

struct Scene {
  QTemporaryDir folder;
  QSettings settings{folder.filePath("defaults.ini"), QSettings::IniFormat};
  double media = 1000;
  FlightTime wall = 1'700'000'000;
  std::unique_ptr<FlightTopologyModel> model;
  std::unique_ptr<FlightTopology> view;

  Scene()
  {
    FlightTopologyModel::Environment env = bench_scene::diagramEnvironment(media, wall);
    model = std::make_unique<FlightTopologyModel>(settings, false, env);
    view = std::make_unique<FlightTopology>(*model, settings);
    view->resize(1100, 700);
    model->setViewSize(1100, 700);

    model->setSnapshot(bench_scene::diagramSnapshot(wall));
    model->setRelayState(FlightRelayState::connected);

    for (StarPacket& p : bench_scene::diagramPackets(media)) {
      const int i = int(model->animation().packets.size());
      for (int k = 0; k < 8; ++k)
        p.trail.push_back({KitPoint{300.0 + 10 * k, 200.0 + 3 * k + i}, media});
      model->animation().packets.push_back(p);
    }
  }
};

void BM_DiagramFrame(benchmark::State& state)
{
  Scene scene;
  const double scale = double(state.range(0));
  QImage image(QSize(1100, 700) * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  // The still layer is drawn straight into the view on the first frame of a look and kept from the second.
  for (int k = 0; k < 2; ++k) {
    QPainter first(&image);
    scene.view->draw(first);
  }
  for (auto _ : state) {
    QPainter painter(&image);
    scene.view->draw(painter);
  }
  state.counters["cards"] = double(scene.view->nodesDrawn().size());
  state.counters["packets"] = double(scene.model->animation().packets.size());
}
BENCHMARK(BM_DiagramFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A hover moving over the cards: every eighth frame the pointer enters another card, and the frames between
// are its 0.12 s fade (the other cards dimming, the hovered one lighting up), each frame 1/60 s apart.
void BM_DiagramHoverFrame(benchmark::State& state)
{
  Scene scene;
  const double scale = double(state.range(0));
  QImage image(QSize(1100, 700) * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  {
    QPainter first(&image);
    scene.view->draw(first);
  }
  const std::vector<StarNode> cards = scene.view->nodesDrawn();
  const double start = scene.media;
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::size_t step = frame % 8;
    scene.media = start + double(step) / 60;
    if (step == 0)
      scene.model->setHovered(cards[(frame / 8) % cards.size()].id);
    QPainter painter(&image);
    scene.view->draw(painter);
    ++frame;
  }
}
BENCHMARK(BM_DiagramHoverFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DiagramFirstFrame(benchmark::State& state)
{
  const double scale = double(state.range(0));
  QImage image(QSize(1100, 700) * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    QPainter painter(&image);
    scene->view->draw(painter);
    painter.end();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DiagramFirstFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BaselineFill(benchmark::State& state)
{
  const double scale = double(state.range(0));
  QImage image(QSize(1100, 700) * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 1100, 700), QColor(11, 15, 20));
  }
}
BENCHMARK(BM_BaselineFill)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Copying a whole opaque image of the frame's size onto it: what replaying a cached full-size layer costs.
void BM_BaselineCopy(benchmark::State& state)
{
  const double scale = double(state.range(0));
  QImage image(QSize(1100, 700) * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  QImage layer(image.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(QColor(11, 15, 20));
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), layer);
  }
}
BENCHMARK(BM_BaselineCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  return runOffscreenBenchmarks(argc, argv);
}
