// What an agent's caller waits for: observe of a window whose tree fills the 256-element limit, and one act
// (setValue on a field of that window, with every check before it and the read-back after it), each as a
// request line through the real binary's pipes on a simulated desktop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace halvix;

constexpr std::int32_t kPid = 4194401;
constexpr const char* kStart = "1717000000000001";
constexpr const char* kExecutable = "/Applications/Scratchpad.app/Contents/MacOS/Scratchpad";

// A window element with a text field and `elements` - 2 more elements: exactly `elements` to describe.
// Each label's value is `value_bytes` long (at least its name).
std::string wide_desktop(int elements, std::size_t value_bytes) {
  Json nodes = Json::object();
  Json children = Json::array({"field"});
  nodes["field"] = Json::object({{"AXRole", "AXTextField"}, {"AXIdentifier", "field"}, {"AXValue", ""},
                                 {"settable", Json::array({"AXValue"})}, {"frame", Json::array({110, 110, 300, 24})}});
  for (int i = 0; i < elements - 2; ++i) {
    const std::string id = "label" + std::to_string(i);
    children.as_array().emplace_back(id);
    std::string value = id;
    if (value.size() < value_bytes) value.append(value_bytes - value.size(), 'v');
    nodes[id] = Json::object({{"AXRole", "AXStaticText"}, {"AXValue", value},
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
  explicit Host(int elements = 256, bool ai_cursor = true, std::size_t value_bytes = 0) {
    const std::string path = dir_.path("desktop.json");
    std::ofstream(path) << wide_desktop(elements, value_bytes);
    process_ = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"},
        std::vector<std::string>{"HALVIX_SIM_DESKTOP=" + path, "HALVIX_SIM_LOG=",
                                 ai_cursor ? "HALVIX_AI_CURSOR" : "HALVIX_AI_CURSOR=0"});
    request("claim", Json::object({{"pid", kPid}, {"process_start", kStart}, {"executable", kExecutable}}));
  }

  // The answer line as the host wrote it.
  std::string answer_line(const char* method, Json params) {
    process_->write_line(to_compact_json(
        Json::object({{"id", "b" + std::to_string(++next_)}, {"method", method}, {"params", std::move(params)}})));
    auto line = process_->read_line();
    if (!line) throw std::runtime_error("no answer");
    answered_bytes_ += line->size();
    return std::move(*line);
  }

  // The parsed answer line.
  Json answer(const char* method, Json params) {
    const std::string line = answer_line(method, std::move(params));
    auto parsed = parse_json(line);
    if (!parsed) throw std::runtime_error("unreadable answer: " + line);
    return *parsed;
  }

  Json request(const char* method, Json params) {
    Json reply = answer(method, std::move(params));
    const Json* result = reply.find("result");
    if (!result) throw std::runtime_error("failed: " + to_compact_json(reply));
    return *result;
  }

  // CPU time the host process has used so far, in seconds.
  double cpu_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(process_->pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // The host's resident memory in bytes.
  double resident_bytes() const {
    std::ifstream status("/proc/" + std::to_string(process_->pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    }
    return 0;
  }

  // The snapshot id, found in the answer's text: parsing a 256-element answer is the caller's cost, not the
  // host's. Members come sorted, so a result begins with "execution" and its id is the last "snapshot_id".
  // The replay cache keeps at most 4,096 answers and 64 MiB of them, then refuses requests: a caller that
  // measures many requests hands over to a fresh host before.
  bool replay_cache_nearly_full() const { return next_ > 4000 || answered_bytes_ > 56.0 * 1024 * 1024; }

  std::string observe() {
    const std::string line = answer_line("observe", Json::object({{"target", target()}}));
    constexpr std::string_view kKey = R"("snapshot_id":")";
    const auto at = line.rfind(kKey);
    const auto end = at == std::string::npos ? at : line.find('"', at + kKey.size());
    if (line.rfind(R"({"execution":)", 0) != 0 || end == std::string::npos) {
      throw std::runtime_error("failed: " + line);
    }
    return line.substr(at + kKey.size(), end - at - kKey.size());
  }

 private:
  test::TempDir dir_;  // outlives the host reading the description in it
  std::unique_ptr<test::ChildProcess> process_;
  int next_ = 0;
  double answered_bytes_ = 0;
};

// Baseline: one round trip of a request line and a line as long as the observe answer through `cat`, in ms.
double same_bytes_through_cat_ms(Host& host) {
  const std::string answer = host.answer_line("observe", Json::object({{"target", target()}}));
  test::ChildProcess cat({"/bin/cat"});
  constexpr int kRounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    cat.write_line(answer);
    if (!cat.read_line()) throw std::runtime_error("cat gave no line");
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// Observe of a window of `range(0)` elements (goal at the 256-element limit: at most 2 ms, and the cost per
// element flat from 16 to 256 elements). Beside the time through the pipes, the host's own CPU time, which a
// loaded machine does not stretch.
void BM_ObserveAtElementLimit(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  const int elements = static_cast<int>(state.range(0));
  auto host = std::make_unique<Host>(elements, false);
  double observing_cpu = 0;  // the hosts' CPU time in the measured observations
  double cpu_mark = host->cpu_seconds();
  int live = 0;
  for (auto _ : state) {
    const std::string snapshot = host->observe();
    if (++live == 60) {
      // At most 64 snapshots live: an act discards them, outside the measured time.
      state.PauseTiming();
      observing_cpu += host->cpu_seconds() - cpu_mark;
      if (host->replay_cache_nearly_full()) {
        host.reset();  // its claim on the process ends with it
        host = std::make_unique<Host>(elements, false);
      } else {
        host->request("act", Json::object({{"snapshot_id", snapshot}, {"element_id", "e1"}, {"action", "setValue"},
                                           {"value", "x"}}));
      }
      cpu_mark = host->cpu_seconds();
      live = 0;
      state.ResumeTiming();
    }
  }
  observing_cpu += host->cpu_seconds() - cpu_mark;
  const double host_us = observing_cpu * 1e6 / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  host.reset();
  Host fresh(elements, false);
  state.counters["baseline_cat_ms"] = same_bytes_through_cat_ms(fresh);
  state.counters["host_cpu_ms"] = host_us / 1000;
  state.counters["host_cpu_us_per_element"] = host_us / elements;
  state.counters["wall_us_per_element"] =
      benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObserveAtElementLimit)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// One act; arg 1 with the AI cursor on (its glide to the element holds the request), arg 0 with
// HALVIX_AI_CURSOR=0.
void BM_ActRoundTrip(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  auto host = std::make_unique<Host>(256, state.range(0) == 1);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (host->replay_cache_nearly_full()) {
      host.reset();  // its claim on the process ends with it
      host = std::make_unique<Host>(256, state.range(0) == 1);
    }
    const std::string snapshot = host->observe();
    state.ResumeTiming();
    const Json outcome = host->request("act", Json::object({{"snapshot_id", snapshot}, {"element_id", "e1"},
                                                            {"action", "setValue"}, {"value", std::to_string(++n)}}));
    if (*outcome.find("confirmed") != Json(true)) state.SkipWithError("not confirmed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ActRoundTrip)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The host's resident memory once observe answers of about 64 KiB each have filled the replay cache's 64 MiB
// byte budget, over the idle host with its snapshots (goal: the growth at most 1.1 times the budget).
void BM_ReplayCacheResidentMemory(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  constexpr double kBudget = 64.0 * 1024 * 1024;
  double growth = 0, stored = 0;
  for (auto _ : state) {
    Host host(256, false, 250);
    // Idle: claimed, and as many snapshots live as the filling keeps at most.
    for (int i = 0; i < 60; ++i) host.observe();
    host.request("act", Json::object({{"snapshot_id", host.observe()}, {"element_id", "e1"}, {"action", "setValue"},
                                      {"value", "x"}}));
    const double idle = host.resident_bytes();
    int live = 0;
    while (true) {
      Json reply = host.answer("observe", Json::object({{"target", target()}}));
      if (const Json* error = reply.find("error")) {
        if (*error->find("code") != Json("SESSION_FULL")) throw std::runtime_error(to_compact_json(reply));
        break;
      }
      stored += static_cast<double>(to_compact_json(reply).size());
      if (++live == 60) {
        host.request("act", Json::object({{"snapshot_id", *reply.find("result")->find("snapshot_id")},
                                          {"element_id", "e1"}, {"action", "setValue"}, {"value", "x"}}));
        live = 0;
      }
    }
    growth = host.resident_bytes() - idle;
  }
  state.counters["stored_mib"] = stored / (1024 * 1024);
  state.counters["resident_growth_mib"] = growth / (1024 * 1024);
  state.counters["growth_over_budget"] = growth / kBudget;
}
BENCHMARK(BM_ReplayCacheResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
