// What an agent's caller waits for: observe of a window whose tree fills the 256-element limit, and one act
// (setValue on a field of that window, with every check before it and the read-back after it), each as a
// request line through the real binary's pipes on a simulated desktop.
#include <benchmark/benchmark.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace halvix;

constexpr std::int32_t kPid = 4194401;
constexpr const char* kStart = "1717000000000001";
constexpr const char* kExecutable = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";

// A window element with a text field and 254 more elements: exactly 256 elements to describe.
std::string wide_desktop() {
  Json nodes = Json::object();
  Json children = Json::array({"field"});
  nodes["field"] = Json::object({{"AXRole", "AXTextField"}, {"AXIdentifier", "field"}, {"AXValue", ""},
                                 {"settable", Json::array({"AXValue"})}, {"frame", Json::array({110, 110, 300, 24})}});
  for (int i = 0; i < 254; ++i) {
    const std::string id = "label" + std::to_string(i);
    children.as_array().emplace_back(id);
    nodes[id] = Json::object({{"AXRole", "AXStaticText"}, {"AXValue", id},
                              {"frame", Json::array({110 + i % 50 * 10, 150 + i / 50 * 20, 10, 20})}});
  }
  nodes["window"] = Json::object({{"AXRole", "AXWindow"}, {"AXTitle", "Wide"}, {"children", std::move(children)}});
  const Json description = Json::object({
      {"processes", Json::array({Json::object({{"pid", kPid}, {"start", kStart}, {"executable", kExecutable},
                                               {"app", Json::object({{"name", "Scratchpad"}, {"active", true}})}})})},
      {"ax", Json::object({{std::to_string(kPid),
                            Json::object({{"application", Json::object({{"windows", Json::array({"window"})},
                                                                         {"focused", "field"}})},
                                          {"nodes", std::move(nodes)}})}})},
      {"windows", Json::array({Json::object({{"id", 4101}, {"pid", kPid}, {"bounds", Json::array({100, 100, 800, 600})},
                                             {"ax", "window"}})})},
  });
  return to_compact_json(description);
}

const Json& target() {
  static const Json value = *parse_json(R"({"bounds":[100,100,800,600],"pid":4194401,
      "process_start":"1717000000000001","window_id":4101})");
  return value;
}

class Host {
 public:
  Host() {
    const std::string path = dir_.path("desktop.json");
    std::ofstream(path) << wide_desktop();
    process_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"},
        std::vector<std::string>{"HALVIX_SIM_DESKTOP=" + path, "HALVIX_SIM_LOG="});
    request("claim", Json::object({{"pid", kPid}, {"process_start", kStart}, {"executable", kExecutable}}));
  }

  Json request(const char* method, Json params) {
    process_->write_line(to_compact_json(
        Json::object({{"id", "b" + std::to_string(++next_)}, {"method", method}, {"params", std::move(params)}})));
    auto line = process_->read_line();
    if (!line) throw std::runtime_error("no answer");
    auto answer = parse_json(*line);
    const Json* result = answer ? answer->find("result") : nullptr;
    if (!result) throw std::runtime_error("failed: " + *line);
    return *result;
  }

  std::string observe() {
    return request("observe", Json::object({{"target", target()}})).find("snapshot_id")->as_string();
  }

 private:
  test::TempDir dir_;  // outlives the host reading the description in it
  std::unique_ptr<test::ChildProcess> process_;
  int next_ = 0;
};

void BM_ObserveAtElementLimit(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  Host host;
  int live = 0;
  for (auto _ : state) {
    const std::string snapshot = host.observe();
    if (++live == 60) {
      // At most 64 snapshots live: an act discards them, outside the measured time.
      state.PauseTiming();
      host.request("act", Json::object({{"snapshot_id", snapshot}, {"element_id", "e1"}, {"action", "setValue"},
                                        {"value", "x"}}));
      live = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObserveAtElementLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ActRoundTrip(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  Host host;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string snapshot = host.observe();
    state.ResumeTiming();
    const Json outcome = host.request("act", Json::object({{"snapshot_id", snapshot}, {"element_id", "e1"},
                                                           {"action", "setValue"}, {"value", std::to_string(++n)}}));
    if (*outcome.find("confirmed") != Json(true)) state.SkipWithError("not confirmed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ActRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
