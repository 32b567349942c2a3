// How long one desktop-host permission check takes: the launcher's own run of the bundle's halvix-desktop for
// one "permission_status" request (start, write, read the answer, exit), beside the same run of /bin/true
// through the same spawn and pipes (the floor of any process start here).
#include <benchmark/benchmark.h>

#include "settings/core/PermissionHostCheck.h"

#include <csignal>

namespace {

void BM_PermissionCheckThroughTheHost(benchmark::State& state) {
  const std::string host = HALVIX_BUNDLE_CONTENTS "/MacOS/halvix-desktop";
  for (auto _ : state) {
    const auto permissions = runPermissionHost(host);
    if (!permissions) state.SkipWithError("the host gave no permissions");
    benchmark::DoNotOptimize(permissions);
  }
}
BENCHMARK(BM_PermissionCheckThroughTheHost)->Unit(benchmark::kMillisecond);

void BM_BaselineSpawnOfTrue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(runPermissionHost("/bin/true"));
}
BENCHMARK(BM_BaselineSpawnOfTrue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As in the launcher: a host that ends before reading its request yields EPIPE, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
