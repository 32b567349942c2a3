// Remote-desktop sessions between the built host and the webrtcbin test peer, on 127.0.0.1 without STUN:
// how long the host takes from the signal line to the answer line, beside a bare webrtcbin answering the same
// offer in this process, and how many frame bytes per second reach the peer when the host sends frames as fast
// as the channel takes them.
#include <benchmark/benchmark.h>

#include <csignal>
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

const std::vector<std::string> kLoopbackOnly = {"HALVIX_SIM_DESKTOP", "HALVIX_SIM_LOG", "HALVIX_DESKTOP_ICE_LOOPBACK=1",
                                                "HALVIX_DESKTOP_STUN_SERVER="};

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
// made and set, gathering awaited, description read; seconds.
double bare_webrtcbin_answer(const std::string& offer) {
  const auto start = std::chrono::steady_clock::now();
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
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  connection->close();
  return seconds;
}

// Signal line written to answer line read. Arg 1: the host process was started 1 s before (its warm-up
// done); arg 0: the signal follows the start at once, as from a caller that starts the host only when it has
// the offer. Beside it the bare webrtcbin answer to the same offer (goal: within 15 ms of it with the
// warm-up done).
void BM_SignalToAnswer(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  prewarm_webrtc_stack();
  const bool started_before = state.range(0) == 1;
  double bare_total = 0;
  int bare_count = 0;
  auto one = [&]() -> double {
    Session session(test::kHostProgram);
    bare_total += bare_webrtcbin_answer(session.offer);
    ++bare_count;
    if (started_before) std::this_thread::sleep_for(1000ms);
    const auto start = std::chrono::steady_clock::now();
    session.host->write(session.signal());
    const auto answer = session.host->read_line(60s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!answer || !answer->starts_with(R"({"sdp":)")) throw std::runtime_error("no answer line");
    return seconds;
  };
  one();  // warm-up: file caches, the peer's own start
  bare_total = 0;
  bare_count = 0;
  double host_total = 0;
  for (auto _ : state) {
    const double seconds = one();
    host_total += seconds;
    state.SetIterationTime(seconds);
  }
  const double bare_ms = bare_total / bare_count * 1000;
  state.counters["baseline_webrtcbin_ms"] = bare_ms;
  state.counters["over_baseline_ms"] = host_total / bare_count * 1000 - bare_ms;
}
BENCHMARK(BM_SignalToAnswer)->Arg(1)->Arg(0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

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
