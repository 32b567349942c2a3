// How long a display capture takes: `capture_display` of a 1440x900 display through the built binary (a
// fresh host per capture, since each host captures once: start, request, JPEG answer, end), the frame
// source the remote-desktop session calls for every frame, in process, beside TurboJPEG alone on the same
// painted pixels, and the host's JPEG encoding of one 1440x900 frame alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <time.h>

#include <turbojpeg.h>

#include "macos/capture_size.hpp"
#include "macos/desktop_preconditions.hpp"
#include "macos/display_capture.hpp"
#include "macos/image_encoding.hpp"
#include "platform/platform.hpp"
#include "platform/sim/desktop.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace halvix;

// A 1440x900 display with a few overlapping windows, so the image is not one flat colour.
const char* const kDesktop = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "background": "#1f2430"}],
  "processes": [{"pid": 4194501, "executable": "/Applications/Notes.app/Contents/MacOS/Notes", "app": {"name": "Notes"}}],
  "windows": [
    {"id": 11, "pid": 4194501, "bounds": [100, 80, 800, 600], "fill": "#f4f1e8"},
    {"id": 12, "pid": 4194501, "bounds": [600, 300, 700, 500], "fill": "#3a7bd5"},
    {"id": 13, "pid": 4194501, "bounds": [0, 0, 1440, 24], "fill": "#e8e8e8"}
  ]
})";

void BM_CaptureDisplayThroughBinary(benchmark::State& state) {
  test::TempDir dir;
  std::ofstream(dir.path("desktop.json")) << kDesktop;
  const std::string line = R"({"id":"bench","method":"capture_display","params":{}})";
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    test::ChildProcess host({std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop"},
                            {"TMPDIR=" + dir.dir(), "HALVIX_SIM_DESKTOP=" + dir.path("desktop.json")});
    host.write_line(line);
    host.close_stdin();
    auto answer = host.read_line();
    host.wait();
    if (!answer || answer->find("\"image/jpeg\"") == std::string::npos) {
      state.SkipWithError("no JPEG answer");
      break;
    }
    answer_bytes = answer->size();
  }
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
}
BENCHMARK(BM_CaptureDisplayThroughBinary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pixels the simulated desktop paints for the display, as the capture receives them.
std::shared_ptr<const plat::Image> painted_display(const MainDisplay& display) {
  plat::ContentFilter filter;
  filter.kind = plat::ContentFilter::Kind::display;
  filter.display_id = display.id;
  const PixelSize size = display_capture_size(display.bounds.width, display.bounds.height);
  plat::StreamConfiguration configuration;
  configuration.width = size.width;
  configuration.height = size.height;
  std::promise<std::shared_ptr<const plat::Image>> painted;
  plat::current().screen_capture().capture_image(
      filter, configuration, [&](auto image, auto) { painted.set_value(std::move(image)); });
  return painted.get_future().get();
}

// CPU time used so far by all threads of this process, in milliseconds.
double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

constexpr int kBareEncodings = 20;

// TurboJPEG alone on those pixels, as the host encodes them (4:2:0, quality 75); milliseconds per encoding.
double bare_turbojpeg_ms(const plat::Image& image) {
  tjhandle handle = tjInitCompress();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBareEncodings; ++i) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, image.rgba.data(), static_cast<int>(image.width), static_cast<int>(image.width * 4),
                static_cast<int>(image.height), TJPF_RGBA, &jpeg, &size, TJSAMP_420, 75, 0);
    tjFree(jpeg);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  tjDestroy(handle);
  return ms / kBareEncodings;
}

// The frame source of the remote-desktop session: paint, JPEG, budget check. Beside it the bare TurboJPEG
// encoding of the same painted frame (goal: at most 1.3 times that).
void BM_CaptureMainDisplayInProcess(benchmark::State& state) {
  plat::install(plat::sim::Desktop::from_json(kDesktop));
  auto display = check_desktop_preconditions(false);
  if (!display) {
    state.SkipWithError("no display");
    return;
  }
  std::size_t jpeg_bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    auto jpeg = capture_main_display(display->id, display->bounds);
    if (!jpeg) {
      state.SkipWithError(jpeg.error().message.c_str());
      break;
    }
    jpeg_bytes = jpeg->size();
  }
  const double captures = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double capture_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / captures;
  const double capture_cpu_ms = (process_cpu_ms() - cpu_start) / captures;
  const auto painted = painted_display(*display);
  const double bare_cpu_start = process_cpu_ms();
  const double bare_ms = bare_turbojpeg_ms(*painted);
  const double bare_cpu_ms = (process_cpu_ms() - bare_cpu_start) / kBareEncodings;
  state.counters["jpeg_bytes"] = static_cast<double>(jpeg_bytes);
  state.counters["baseline_turbojpeg_ms"] = bare_ms;
  state.counters["capture_over_turbojpeg"] = capture_ms / bare_ms;
  // CPU time of every thread of the process: the completions run on worker threads, and on a loaded machine
  // the wall time also holds their waits for a processor.
  state.counters["capture_cpu_ms"] = capture_cpu_ms;
  state.counters["baseline_turbojpeg_cpu_ms"] = bare_cpu_ms;
  state.counters["capture_cpu_over_turbojpeg_cpu"] = capture_cpu_ms / bare_cpu_ms;
}
BENCHMARK(BM_CaptureMainDisplayInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeDisplayJpeg(benchmark::State& state) {
  // A desktop-like frame: a gradient with a few flat rectangles and thin dark strokes, like text.
  const std::uint32_t width = 1440, height = 900;
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
      bool window = x > 100 && x < 900 && y > 80 && y < 680;
      bool stroke = window && (y % 18 < 2) && (x * 7 + y) % 23 < 15;
      p[0] = stroke ? 30 : window ? 244 : static_cast<std::uint8_t>(x * 255 / width);
      p[1] = stroke ? 30 : window ? 241 : static_cast<std::uint8_t>(y * 255 / height);
      p[2] = stroke ? 30 : window ? 232 : 128;
      p[3] = 255;
    }
  std::size_t jpeg_bytes = 0;
  for (auto _ : state) {
    EncodedImage jpeg = encode_jpeg({rgba.data(), width, height, std::size_t{width} * 4});
    benchmark::DoNotOptimize(jpeg.bytes.data());
    jpeg_bytes = jpeg.bytes.size();
  }
  state.counters["jpeg_bytes"] = static_cast<double>(jpeg_bytes);
}
BENCHMARK(BM_EncodeDisplayJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
