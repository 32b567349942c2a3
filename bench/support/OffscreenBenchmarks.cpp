#include "OffscreenBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include "kit/core/Motion.h"

int runOffscreenBenchmarks(int argc, char** argv, OffscreenBenchmarkOptions options) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (options.reduceMotion) setSystemReduceMotion(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
