// How fast the request service answers: `capabilities` through the built binary's pipes (a caller writing
// a batch of lines while it reads the answers), and the in-process cost of reading and dispatching one
// request, for a query and for a replayed non-query request.
#include <benchmark/benchmark.h>

#include <csignal>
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

void dispatch_line(benchmark::State& state, const std::string& line) {
  install_desktop();
  ServiceState service = make_service_state();
  for (auto _ : state) {
    auto request = deserialize_request(line);
    benchmark::DoNotOptimize(dispatch_request(service, *request).text);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DispatchCapabilities(benchmark::State& state) {
  dispatch_line(state, "{\"id\":\"bench\",\"method\":\"capabilities\",\"params\":{}}\n");
}
BENCHMARK(BM_DispatchCapabilities);

void BM_DispatchReplayedRequest(benchmark::State& state) {
  dispatch_line(state, "{\"id\":\"bench\",\"method\":\"request_permissions\",\"params\":{\"permissions\":[\"accessibility\"]}}\n");
}
BENCHMARK(BM_DispatchReplayedRequest);

void BM_CapabilitiesThroughPipes(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  const int batch = static_cast<int>(state.range(0));
  const std::string line = "{\"id\":\"bench\",\"method\":\"capabilities\",\"params\":{}}\n";
  for (auto _ : state) {
    test::ChildProcess host({std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"}, {"HALVIX_SIM_DESKTOP="});
    std::thread writer([&] {
      for (int i = 0; i < batch; ++i) host.write(line);
      host.close_stdin();
    });
    int answers = 0;
    while (host.read_line()) ++answers;
    writer.join();
    host.wait();
    if (answers != batch) state.SkipWithError("missing answers");
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CapabilitiesThroughPipes)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
