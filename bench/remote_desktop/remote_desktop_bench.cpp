// Remote-desktop sessions between the built host and the webrtcbin test peer, on 127.0.0.1 without STUN:
// how long the host takes from the signal line to the answer line when the signal comes at some delay after
// the host's start, beside two bare webrtcbin answers to the same offer measured in the same run, and how many
// frame bytes per second reach the peer when the host sends frames as fast as the channel takes them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "protocol/json_writer.hpp"
#include "remote_desktop/webrtc_stack.hpp"
#include "remote_desktop/webrtcbin_peer_connection.hpp"
#include "support/remote_signal.hpp"
#include "support/test_peer.hpp"

namespace {

using namespace halvix;
using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kLoopbackOnly = {"HALVIX_SIM_DESKTOP", "HALVIX_SIM_LOG", "HALVIX_DESKTOP_ICE_LOOPBACK=1",
                                                "HALVIX_DESKTOP_STUN_SERVER="};

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A host session with the test peer, for the frame figure.
struct Session {
  test::ReceiptPlace place;
  test::TestPeer peer{test::TestPeer::Kind::webrtcbin};
  std::string offer;
  std::optional<test::ChildProcess> host;

  explicit Session(const std::string& program) {
    auto event = peer.next("offer");
    if (!event) throw std::runtime_error("the peer printed no offer");
    offer = (*event)["sdp"];
    host.emplace(std::vector<std::string>{program, "--remote-desktop"}, kLoopbackOnly);
  }
  std::string signal() const { return test::signal_line("view", place.descriptor(), offer); }
  ~Session() {
    host->close_stdin();
    host->wait(60s);
    peer.close_input();
    peer.wait(60s);
  }
};

// A bare webrtcbin in this process, its plugins and certificate already loaded: pipeline made, offer set, answer
// made and set, gathering awaited, description read; milliseconds.
double warm_webrtcbin_answer(const std::string& offer) {
  const auto start = Clock::now();
  std::string error;
  auto connection = WebRtcBinPeerConnection::create(IceSettings{.stun_server = "", .loopback_only = true}, error);
  if (!connection) throw std::runtime_error(error);
  std::promise<void> gathered;
  auto done = gathered.get_future();
  if (connection->set_remote_offer(offer) || connection->create_answer()) throw std::runtime_error("no answer");
  connection->on_gathering_complete([&gathered] { gathered.set_value(); });
  if (connection->set_local_answer()) throw std::runtime_error("answer not set");
  done.wait_for(10s);
  if (!connection->local_description()) throw std::runtime_error("no local description");
  const double ms = milliseconds_since(start);
  connection->close();
  return ms;
}

// A webrtcbin built from scratch when the offer comes: bare-webrtcbin-answerer started `delay` before the offer
// (as the host is) and doing nothing until the offer arrives: GStreamer's start, the plugins, the DTLS
// certificate, the pipeline and the answer all fall inside the timed span; milliseconds.
double from_scratch_answer(const std::string& offer, std::chrono::milliseconds delay) {
  const auto started = Clock::now();
  test::ChildProcess answerer({BARE_ANSWERER}, kLoopbackOnly);
  std::this_thread::sleep_until(started + delay);
  const auto start = Clock::now();
  answerer.write_line(json(offer).dump());
  const auto answer = answerer.read_line(60s);
  const double ms = milliseconds_since(start);
  if (!answer || !answer->starts_with("\"v=0")) throw std::runtime_error("the bare answerer gave no answer");
  return ms;  // the answerer is ended on the way out
}

// The host started afresh, its signal line written `delay` after its start; milliseconds to its answer line.
double host_answer(const std::string& program, const std::string& offer, std::chrono::milliseconds delay) {
  test::ReceiptPlace place;
  const auto started = Clock::now();
  test::ChildProcess host({program, "--remote-desktop"}, kLoopbackOnly);
  std::this_thread::sleep_until(started + delay);
  const auto start = Clock::now();
  host.write(test::signal_line("view", place.descriptor(), offer));
  const auto answer = host.read_line(60s);
  const double ms = milliseconds_since(start);
  if (!answer || !answer->starts_with(R"({"sdp":)")) throw std::runtime_error("no answer line");
  host.close_stdin();
  host.wait(60s);
  return ms;
}

// An offer of the webrtcbin test peer, made once: the answers are never used, so every turn answers this one
// and no peer runs beside the turns.
const std::string& peer_offer() {
  static const std::string offer = [] {
    test::TestPeer peer{test::TestPeer::Kind::webrtcbin};
    auto event = peer.next("offer");
    if (!event) throw std::runtime_error("the peer printed no offer");
    std::string sdp = (*event)["sdp"];
    peer.close_input();
    peer.wait(60s);
    return sdp;
  }();
  return offer;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Signal line written to answer line read, the signal written `range(0)` ms after the host's start (callers
// write it as soon as they have started the host). Beside it, in turn with each session (which of the two goes
// first alternates) and to the same offer: a webrtcbin built from scratch at that moment in another process
// (goal: the host no later than it plus 15 ms, at every delay), and a bare webrtcbin in this process with its
// plugins and certificate loaded (goal: within 15 ms of it once the host's warm-up is done). Counters are
// medians; over_* are the medians and the largest of the differences within a round.
// HALVIX_BENCH_OTHER_HOST may name another build of the host, measured in each round too (other_host_ms,
// over_other_host_ms), to compare two builds under the same load.
void BM_SignalToAnswer(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  prewarm_webrtc_stack();
  const std::string& offer = peer_offer();
  const std::chrono::milliseconds delay(state.range(0));
  const char* other_host = std::getenv("HALVIX_BENCH_OTHER_HOST");
  std::vector<double> host, scratch, warm, other, over_scratch, over_warm, over_other;
  bool host_first = true;
  auto round = [&] {
    double host_ms = 0, scratch_ms = 0, other_ms = 0;
    if (host_first) host_ms = host_answer(test::kHostProgram, offer, delay);
    scratch_ms = from_scratch_answer(offer, delay);
    if (other_host) other_ms = host_answer(other_host, offer, delay);
    if (!host_first) host_ms = host_answer(test::kHostProgram, offer, delay);
    host_first = !host_first;
    const double warm_ms = warm_webrtcbin_answer(offer);
    host.push_back(host_ms);
    scratch.push_back(scratch_ms);
    warm.push_back(warm_ms);
    over_scratch.push_back(host_ms - scratch_ms);
    over_warm.push_back(host_ms - warm_ms);
    if (other_host) {
      other.push_back(other_ms);
      over_other.push_back(host_ms - other_ms);
    }
    return host_ms;
  };
  round();  // warm-up: file caches
  host.clear(), scratch.clear(), warm.clear(), other.clear(), over_scratch.clear(), over_warm.clear();
  over_other.clear();
  for (auto _ : state) state.SetIterationTime(round() / 1000);
  state.counters["host_ms"] = median(host);
  state.counters["from_scratch_ms"] = median(scratch);
  state.counters["over_from_scratch_ms"] = median(over_scratch);
  state.counters["max_over_from_scratch_ms"] = *std::max_element(over_scratch.begin(), over_scratch.end());
  state.counters["warm_webrtcbin_ms"] = median(warm);
  state.counters["over_warm_ms"] = median(over_warm);
  if (other_host) {
    state.counters["other_host_ms"] = median(other);
    state.counters["over_other_host_ms"] = median(over_other);
  }
}
BENCHMARK(BM_SignalToAnswer)
    ->ArgName("delay_ms")
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(500)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Frames of the built-in 1440x900 display sent back to back for `range(0)` seconds.
void BM_UnpacedFrameBytes(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  double bytes_per_second = 0, frames_per_second = 0, frame_bytes = 0;
  for (auto _ : state) {
    Session session(UNPACED_HOST);
    session.host->write(session.signal());
    const auto answer = session.host->read_line(60s);
    if (!answer) throw std::runtime_error("no answer line");
    session.peer.command(json::parse(*answer));
    if (!session.peer.next("open")) throw std::runtime_error("the channel did not open");
    session.peer.command({{"cmd", "ping_every"}, {"ms", 1000}});
    const auto frames = session.peer.collect("frame", 1'000'000, std::chrono::seconds(state.range(0)));
    if (frames.size() < 2) throw std::runtime_error("fewer than two frames");
    double bytes = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) bytes += frames[i]["bytes"].get<double>();
    const double seconds = (frames.back()["t_ms"].get<double>() - frames.front()["t_ms"].get<double>()) / 1000;
    bytes_per_second = bytes / seconds;
    frames_per_second = (frames.size() - 1) / seconds;
    frame_bytes = frames.back()["bytes"].get<double>();
  }
  state.counters["frame_bytes_per_s"] = bytes_per_second;
  state.counters["frames_per_s"] = frames_per_second;
  state.counters["bytes_per_frame"] = frame_bytes;
}
BENCHMARK(BM_UnpacedFrameBytes)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
