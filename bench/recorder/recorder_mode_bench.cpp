// What the real recording mode spends: the launcher started with "--record-owned-window" as the backend starts
// it, recording a changing 1440x900 window of the simulated desktop at 15 frames a second (written at
// 1280x800), its user and system CPU time per frame over all its threads. Beside it, in turn in the same run:
// the ffmpeg command-line tool encoding the same window's frames, fed as raw BGRA at 15 frames a second, with
// one thread and the recorder's settings (libx264 veryfast, zerolatency, 800000 bit/s, a key frame every 60,
// no B-frames, MP4). Each figure is the cost of a frame alone: a run of nine seconds minus a run of one second,
// so neither program's start-up and ending count. The simulated desktop paints every frame inside the recorder's
// process (macOS does that in its window server), so its own cost per frame is measured too.
// Skipped when ffmpeg is not installed.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "recorder/core/RecordingRules.h"
#include "support/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using halvix::test::ChildProcess;

constexpr char kPid[] = "4194701";
constexpr char kStart[] = "1717000000000001";
const std::string kDesktop =
    std::string(R"({"processes": [{"pid": )") + kPid + R"(, "start": ")" + kStart +
    R"(", "executable": "/Applications/Sketch.app/Contents/MacOS/Sketch", "app": {"name": "Sketch"}}],
  "windows": [{"id": 1, "pid": )" + kPid + R"(, "bounds": [0, 0, 1440, 900], "fill": "#f4f1e8", "animated": true}]})";
constexpr auto kShortRun = 1s;
constexpr auto kLongRun = 9s;

struct Cost {
  double cpuSeconds = 0;
  double frames = 0;
};

// The cost of one frame: the long run minus the short one.
double perFrame(const Cost& longRun, const Cost& shortRun) {
  return (longRun.cpuSeconds - shortRun.cpuSeconds) / (longRun.frames - shortRun.frames);
}

double selfCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool ffmpegInstalled() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/bench-recorder-mode-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir_ = name;
    fs::create_directory(dir_ / "tmp");
    fs::permissions(dir_ / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(dir_ / "desktop.json") << kDesktop;
    std::ofstream(dir_ / "card.json") << R"({"taskSessionId":"bench","status":"进行中"})";
  }
  ~Scratch() { fs::remove_all(dir_); }
  fs::path path(const char* name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

const std::string kLauncher = std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/HalvixLauncher";

// One recording by `launcher` of `length` from its "started" line, as the backend runs it.
Cost record(const std::string& launcher, const Scratch& scratch, std::chrono::milliseconds length) {
  fs::remove(scratch.path("video.mp4"));
  fs::remove(scratch.path("receipt.json"));
  ChildProcess recorder({launcher, "--record-owned-window", kPid,
                         kStart, "1", scratch.path("video.mp4"), scratch.path("receipt.json"), "180",
                         scratch.path("card.json"), "bench"},
                        {"HALVIX_SIM_DESKTOP=" + scratch.path("desktop.json").string(), "HALVIX_SIM_CLOCK_SCALE=1",
                         "QT_QPA_PLATFORM=offscreen", "TMPDIR=" + scratch.path("tmp").string(), "HALVIX_SANDBOX_CLIENT",
                         "HALVIX_SIM_LOG"});
  const auto started = recorder.read_line(60s);
  if (!started || started->find("\"started\"") == std::string::npos) {
    throw std::runtime_error("the recorder did not start");
  }
  std::this_thread::sleep_for(length);
  recorder.write("stop\n");
  while (const auto line = recorder.read_line(60s)) {
    if (line->find("\"finished\"") != std::string::npos) break;
  }
  recorder.close_stdin();
  if (recorder.wait(60s) != 0 || !recorder.cpu_seconds()) throw std::runtime_error("the recorder did not end");
  std::ifstream file(scratch.path("receipt.json"));
  const std::string receipt{std::istreambuf_iterator<char>(file), {}};
  const QJsonObject parsed = QJsonDocument::fromJson(QByteArray::fromStdString(receipt)).object();
  if (parsed.value("status").toString() != "complete") throw std::runtime_error("the recording failed: " + receipt);
  return {*recorder.cpu_seconds(), parsed.value("frames").toDouble()};
}

// The window's stream as the recorder gets it (15 frames a second at 1280x800), in the simulated desktop of
// this process; every frame handed to `frame`, for `length` or until `frames` came.
template <typename Handler>
std::size_t streamWindow(double clockScale, std::chrono::milliseconds length, std::size_t frames, Handler frame) {
  plat::sim::Desktop::Options options;
  options.clock = std::make_shared<plat::sim::ScaledClock>(clockScale);
  auto desktop = plat::sim::Desktop::from_json(kDesktop, options);
  const OutputSize size = recordingOutputSize(1440, 900);
  plat::WindowStreamConfiguration configuration;
  configuration.window_id = 1;
  configuration.width = static_cast<std::uint32_t>(size.width);
  configuration.height = static_cast<std::uint32_t>(size.height);
  configuration.minimum_frame_interval = kFrameInterval;
  std::atomic<std::size_t> delivered{0};
  std::optional<plat::CaptureError> error;
  auto stream = desktop->window_streams().create_window_stream(
      configuration,
      [&](std::shared_ptr<const plat::WindowStreamFrame> image) {
        if (delivered < frames) frame(*image);
        ++delivered;
      },
      nullptr, error);
  if (!stream || stream->start()) throw std::runtime_error("no window stream");
  const auto end = std::chrono::steady_clock::now() + length;
  while (delivered < frames && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  stream->stop();
  return std::min<std::size_t>(delivered, frames);
}

// ffmpeg given the window's frames as they come, at 15 a second, for `length`.
Cost encodeWithFfmpeg(const Scratch& scratch, std::chrono::milliseconds length) {
  fs::remove(scratch.path("ffmpeg.mp4"));
  ChildProcess ffmpeg({"ffmpeg", "-nostdin", "-loglevel", "error",
                       // input: raw BGRA frames of the output size, decoded on one thread
                       "-threads", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-video_size", "1280x800", "-framerate",
                       "15", "-i", "pipe:0",
                       // conversion and encoder as the recorder's, on one thread
                       "-filter_threads", "1", "-sws_flags", "bilinear", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                       "-threads", "1", "-preset", "veryfast", "-tune", "zerolatency", "-b:v", "800000", "-g", "60",
                       "-bf", "0", scratch.path("ffmpeg.mp4")});
  const std::size_t frames = streamWindow(1.0, length, 1'000'000, [&](const plat::WindowStreamFrame& image) {
    for (std::uint32_t y = 0; y < image.height; ++y) {
      const auto* row = reinterpret_cast<const char*>(image.bgra.data()) + y * image.bytes_per_row;
      ffmpeg.write(std::string_view(row, image.width * 4));
    }
  });
  ffmpeg.close_stdin();
  if (ffmpeg.wait(60s) != 0 || !ffmpeg.cpu_seconds()) throw std::runtime_error("ffmpeg failed");
  return {*ffmpeg.cpu_seconds(), static_cast<double>(frames)};
}

// The simulated desktop's own cost of one frame of the window (paint, motion, comparison, BGRA copy).
double simulatedFrameCost() {
  const double before = selfCpuSeconds();
  const std::size_t frames = streamWindow(20.0, 60s, 120, [](const plat::WindowStreamFrame&) {});
  return (selfCpuSeconds() - before) / static_cast<double>(frames);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// HALVIX_BENCH_OTHER_LAUNCHER may name another build of the launcher, measured in each round too
// (other_recorder_cpu_ms_per_frame), to compare two builds under the same load.
void BM_RecorderModeCpuPerFrame(benchmark::State& state) {
  if (!ffmpegInstalled()) {
    state.SkipWithError("ffmpeg is not installed (apt-get install ffmpeg)");
    return;
  }
  const Scratch scratch;
  const char* otherLauncher = std::getenv("HALVIX_BENCH_OTHER_LAUNCHER");
  std::vector<double> recorder, ffmpeg, simulated, ratio, ratioWithoutSimulation, other;
  for (auto _ : state) {
    const auto begun = std::chrono::steady_clock::now();
    const double recorderFrame = perFrame(record(kLauncher, scratch, kLongRun), record(kLauncher, scratch, kShortRun));
    if (otherLauncher) {
      other.push_back(perFrame(record(otherLauncher, scratch, kLongRun), record(otherLauncher, scratch, kShortRun)));
    }
    const double ffmpegFrame = perFrame(encodeWithFfmpeg(scratch, kLongRun), encodeWithFfmpeg(scratch, kShortRun));
    const double simulatedFrame = simulatedFrameCost();
    recorder.push_back(recorderFrame);
    ffmpeg.push_back(ffmpegFrame);
    simulated.push_back(simulatedFrame);
    ratio.push_back(recorderFrame / ffmpegFrame);
    ratioWithoutSimulation.push_back((recorderFrame - simulatedFrame) / ffmpegFrame);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
  }
  state.counters["recorder_cpu_ms_per_frame"] = median(recorder) * 1000;
  state.counters["ffmpeg_1_thread_cpu_ms_per_frame"] = median(ffmpeg) * 1000;
  state.counters["simulated_desktop_cpu_ms_per_frame"] = median(simulated) * 1000;
  state.counters["recorder_over_ffmpeg"] = median(ratio);
  state.counters["recorder_without_simulation_over_ffmpeg"] = median(ratioWithoutSimulation);
  if (otherLauncher) state.counters["other_recorder_cpu_ms_per_frame"] = median(other) * 1000;
}
BENCHMARK(BM_RecorderModeCpuPerFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
