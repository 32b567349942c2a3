// How fast the request service answers: `capabilities` through the built binary's pipes (a caller keeping 64
// requests in flight), beside `cat` on the same bytes, and the in-process cost of reading and dispatching one
// request, for a query and for a replayed non-query request, beside reading the line alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"
#include "protocol/dispatch_request.hpp"
#include "protocol/request.hpp"
#include "support/child_process.hpp"

namespace {

using namespace halvix;

void install_desktop() {
  static bool installed = false;
  if (installed) return;
  plat::install(plat::sim::Desktop::from_json(plat::sim::default_description()));
  installed = true;
}

// Reads and dispatches `line` over and over. The figure beside it: reading the line alone, which every
// dispatch pays before any work of its own (goal: at most 5 µs per capabilities request).
void dispatch_line(benchmark::State& state, const std::string& line) {
  install_desktop();
  ServiceState service = make_service_state();
  for (auto _ : state) {
    auto request = deserialize_request(line);
    benchmark::DoNotOptimize(dispatch_request(service, *request).text);
  }
  state.SetItemsProcessed(state.iterations());

  constexpr int kReads = 20000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(deserialize_request(line));
  const double read_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  state.counters["baseline_read_us"] = read_us / kReads;
}

void BM_DispatchCapabilities(benchmark::State& state) {
  dispatch_line(state, "{\"id\":\"bench\",\"method\":\"capabilities\",\"params\":{}}\n");
}
BENCHMARK(BM_DispatchCapabilities)->Unit(benchmark::kMicrosecond);

void BM_DispatchReplayedRequest(benchmark::State& state) {
  dispatch_line(state, "{\"id\":\"bench\",\"method\":\"request_permissions\",\"params\":{\"permissions\":[\"accessibility\"]}}\n");
}
BENCHMARK(BM_DispatchReplayedRequest)->Unit(benchmark::kMicrosecond);

// `count` lines through `argv`'s pipes with at most `in_flight` lines written and not yet answered; lines per
// second.
double lines_per_second(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                        const std::string& line, int count, int in_flight) {
  test::ChildProcess process(argv, environment);
  const auto start = std::chrono::steady_clock::now();
  int written = 0, answered = 0;
  std::string batch;
  while (answered < count) {
    batch.clear();
    while (written < count && written - answered < in_flight) {
      batch += line;
      ++written;
    }
    if (!batch.empty() && !process.write(batch)) throw std::runtime_error("the program stopped reading");
    if (written == count) process.close_stdin();
    if (!process.read_line()) throw std::runtime_error("missing answers");
    ++answered;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  process.close_stdin();
  process.wait();
  return count / seconds;
}

// `capabilities` answered by the binary with 64 requests in flight, beside `cat` passing the same bytes
// through the same pipes (goal: at least 100,000 answers per second).
void BM_CapabilitiesThroughPipes(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  const int count = static_cast<int>(state.range(0));
  const std::string line = "{\"id\":\"bench\",\"method\":\"capabilities\",\"params\":{}}\n";
  double host = 0, cat = 0;
  for (auto _ : state) {
    host = lines_per_second({std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"}, {"HALVIX_SIM_DESKTOP="},
                            line, count, 64);
    cat = lines_per_second({"/bin/cat"}, {}, line, count, 64);
  }
  state.counters["answers_per_s"] = host;
  state.counters["baseline_cat_lines_per_s"] = cat;
  state.counters["cat_over_host"] = cat / host;
}
BENCHMARK(BM_CapabilitiesThroughPipes)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
