// How fast the recorder turns window frames into video: each frame of a 1440x900 window (streamed at
// 1280x800 by the simulated desktop, collected beforehand) is copied, converted to YUV 4:2:0, encoded as
// H.264 on one thread and written to an MP4 file. The baseline, measured in the same run, is the encoder
// alone on ready YUV frames: the part no recorder can avoid.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "recorder/core/FrameCopy.h"
#include "recorder/core/H264Mp4Writer.h"
#include "recorder/core/RecordingRules.h"

namespace {

using namespace std::chrono_literals;
using Frames = std::vector<std::shared_ptr<const plat::WindowStreamFrame>>;

constexpr int kFrames = 60;

// A second of a changing 1440x900 window as the stream delivers it.
const Frames& windowFrames() {
  static const Frames frames = [] {
    auto desktop = plat::sim::Desktop::from_json(R"({
      "processes": [{"pid": 4194701, "executable": "/Applications/Sketch.app/Contents/MacOS/Sketch", "app": {"name": "Sketch"}}],
      "windows": [{"id": 1, "pid": 4194701, "bounds": [0, 0, 1440, 900], "fill": "#f4f1e8", "animated": true}]})",
                                                 {std::make_shared<plat::sim::ScaledClock>(20.0), {}});
    const OutputSize size = recordingOutputSize(1440, 900);
    plat::WindowStreamConfiguration configuration;
    configuration.window_id = 1;
    configuration.width = static_cast<std::uint32_t>(size.width);
    configuration.height = static_cast<std::uint32_t>(size.height);
    std::mutex mutex;
    std::condition_variable enough;
    Frames collected;
    std::optional<plat::CaptureError> error;
    auto stream = desktop->window_streams().create_window_stream(
        configuration,
        [&](std::shared_ptr<const plat::WindowStreamFrame> frame) {
          std::lock_guard lock(mutex);
          if (collected.size() < kFrames) collected.push_back(std::move(frame));
          enough.notify_all();
        },
        nullptr, error);
    if (!stream || stream->start()) std::abort();
    {
      std::unique_lock lock(mutex);
      enough.wait(lock, [&] { return collected.size() >= kFrames; });
    }
    stream->stop();
    return collected;
  }();
  return frames;
}

// CPU time of this thread: on a loaded machine the wall-clock rate shows the share of the core it got, this
// shows what one core does.
double threadCpuSeconds() {
  timespec now {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void reportRates(benchmark::State& state, double cpuSeconds) {
  const auto frames = static_cast<double>(state.iterations());
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["frames/cpu-s"] = frames / cpuSeconds;
}

void pinToOneCore() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
}

void BM_RecordFrames(benchmark::State& state) {
  const Frames& frames = windowFrames();
  pinToOneCore();
  const auto path = std::filesystem::temp_directory_path() / ("bench-recorder-" + std::to_string(getpid()) + ".mp4");
  std::int64_t frame = 0;
  std::unique_ptr<H264Mp4Writer> writer;
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    // A new file every 600 frames keeps the file at a realistic size.
    if (!writer || frame % 600 == 0) {
      if (writer) writer->finish();
      std::filesystem::remove(path);
      QString error;
      writer = H264Mp4Writer::create(QByteArray::fromStdString(path.string()), 1280, 800, error);
      if (!writer || !writer->startWriting()) {
        state.SkipWithError("writer did not start");
        break;
      }
    }
    const auto copy = copyFrame(*frames[static_cast<std::size_t>(frame % kFrames)]);
    if (!writer->append(copy->bgra.data(), copy->bytes_per_row, 1280, 800, frame * kFrameIntervalTicks,
                        kFrameIntervalTicks)) {
      state.SkipWithError("append failed");
      break;
    }
    ++frame;
  }
  if (writer) writer->finish();
  reportRates(state, threadCpuSeconds() - cpuStart);
  std::filesystem::remove(path);
}
BENCHMARK(BM_RecordFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

// Baseline: the same encoder settings on ready YUV frames, nothing else.
void BM_EncoderAlone(benchmark::State& state) {
  pinToOneCore();
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = 1280;
  encoder->height = 800;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = AVRational{1, static_cast<int>(kVideoTimescale)};
  encoder->bit_rate = 800000;
  encoder->gop_size = 60;
  encoder->max_b_frames = 0;
  encoder->thread_count = 1;
  av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
  av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
  if (avcodec_open2(encoder, codec, nullptr) < 0) {
    state.SkipWithError("no encoder");
    return;
  }
  // YUV frames made once from the window frames (the conversion is not part of this figure).
  std::vector<AVFrame*> pictures;
  for (const auto& source : windowFrames()) {
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = 1280;
    picture->height = 800;
    av_frame_get_buffer(picture, 0);
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 1280; ++x) {
        picture->data[0][y * picture->linesize[0] + x] = source->bgra[y * source->bytes_per_row + x * 4 + 1];
      }
    }
    for (int plane : {1, 2}) {
      for (int y = 0; y < 400; ++y) std::fill_n(picture->data[plane] + y * picture->linesize[plane], 640, 128);
    }
    pictures.push_back(picture);
  }
  AVPacket* packet = av_packet_alloc();
  std::int64_t frame = 0;
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    AVFrame* picture = pictures[static_cast<std::size_t>(frame % kFrames)];
    picture->pts = frame * kFrameIntervalTicks;
    avcodec_send_frame(encoder, picture);
    while (avcodec_receive_packet(encoder, packet) == 0) av_packet_unref(packet);
    ++frame;
  }
  reportRates(state, threadCpuSeconds() - cpuStart);
  for (AVFrame* picture : pictures) av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&encoder);
}
BENCHMARK(BM_EncoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

}  // namespace

BENCHMARK_MAIN();
