// What the live feed costs on the main thread: filling 60 rows and then updating each in place (with the
// filters, notice and layout that follow every upsert), and one duration pass over 60 running rows. The
// baseline sets the same number of texts on bare one-line labels.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

#include "OffscreenBenchmarks.h"
#include "home/FlightFeedPanel.h"
#include "kit/KitLabel.h"
#include "relay/core/FlightClock.h"

namespace {

class FixedClock : public FlightClock {
 public:
  double wallNow() const override { return now; }
  double monotonicNow() const override { return 1000; }
  double now = 1'772'359'200;
};

FlightFeedItem item(int index, const QString& phase, double now) {
  FlightFeedItem result;
  result.callId = QStringLiteral("call-%1").arg(index);
  result.ts = now - index;
  result.startedAt = result.ts;
  result.tool = QStringLiteral("read_file");
  result.phase = phase;
  result.clientName = QStringLiteral("Claude Code");
  result.conversation = QStringLiteral("重构登录流程");
  result.machineName = QStringLiteral("林伟的 MacBook Pro");
  result.project = QStringLiteral("halvix-web");
  return result;
}

void FillThenUpdateSixtyRows(benchmark::State& state) {
  FixedClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    auto panel = std::make_unique<FlightFeedPanel>(nullptr, &clock);
    panel->resize(296, 600);
    panel->show();
    state.ResumeTiming();
    for (int i = 0; i < 60; ++i) panel->upsert(item(i, QStringLiteral("started"), clock.now), false);
    for (int i = 0; i < 60; ++i) panel->upsert(item(i, QStringLiteral("returned"), clock.now), false);
    state.PauseTiming();
    panel.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FillThenUpdateSixtyRows)->Unit(benchmark::kMillisecond);

void DurationPassOverSixtyRows(benchmark::State& state) {
  FixedClock clock;
  FlightFeedPanel panel(nullptr, &clock);
  panel.resize(296, 600);
  panel.show();
  for (int i = 0; i < 60; ++i) panel.upsert(item(i, QStringLiteral("started"), clock.now), false);
  for (auto _ : state) {
    clock.now += 0.4;  // every row's text changes, as it does for running calls
    panel.refreshDurations();
  }
}
BENCHMARK(DurationPassOverSixtyRows)->Unit(benchmark::kMicrosecond);

// Baseline: 60 bare labels given a new text each.
void BaselineSixtyLabelTexts(benchmark::State& state) {
  std::vector<std::unique_ptr<KitLabel>> labels;
  for (int i = 0; i < 60; ++i) labels.push_back(std::make_unique<KitLabel>());
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (auto& label : labels) label->setText(QString::number(round));
  }
}
BENCHMARK(BaselineSixtyLabelTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv); }
