#pragma once
// The main() of a benchmark program that builds Qt widgets: its registered benchmarks run with an application
// object alive on the offscreen platform, which needs no display and draws the same pixels on every machine.

struct OffscreenBenchmarkOptions {
  // Animations off, as under the system's "reduce motion", so a measured step never waits for one.
  bool reduceMotion = false;
};

int runOffscreenBenchmarks(int argc, char** argv, OffscreenBenchmarkOptions options = {});
