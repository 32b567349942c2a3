// How fast the launcher comes up and follows a resize:
// - process start to the first painted main window on a virtual X server (Xvfb, no window manager), the real
//   launcher of a release bundle with the fake backend, beside a bare Qt window (bench/launcher/bare_window)
//   started the same way in the same run, alternately; both are timed from the start to the first screen grab
//   that shows the window drawn. The launcher's first frame must already be complete: its title strip and the
//   sidebar's items must look as they do once it has settled;
// - the same executable's --check-bundle (process start and exit without any window), the floor of any start;
// - one relayout of the main window at a resize (title strip, sidebar, page host, the settings page's column),
//   beside the resize of an empty top-level widget.
// HALVIX_BENCH_FRAMES=DIR keeps each run's first and settled frames there as PNG files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "LauncherComposition.h"
#include "FirstFrame.h"
#include "OffscreenBenchmarks.h"
#include "VirtualDisplay.h"
#include "XScreen.h"
#include "shell/HalvixLauncher.h"

namespace {

// A copy of the built release bundle beside a private home and temporary folder, with the fake backend
// answering nothing, so every start finds the same state.
class BenchBundle {
 public:
  BenchBundle() {
    const QString contents = dir.filePath(QStringLiteral("Halvix.app/Contents"));
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    QDir().mkpath(contents + QStringLiteral("/Resources"));
    const QDir built(QStringLiteral(HALVIX_BUNDLE_CONTENTS "/MacOS"));
    for (const QString& name : built.entryList(QDir::Files))
      QFile::copy(built.filePath(name), contents + QStringLiteral("/MacOS/") + name);
    QFile::copy(QStringLiteral(HALVIX_BUNDLE_CONTENTS "/Info.plist"), contents + QStringLiteral("/Info.plist"));
    QFile::copy(QStringLiteral(HALVIX_BUNDLE_CONTENTS "/Resources/Halvix.icns"), contents + QStringLiteral("/Resources/Halvix.icns"));
    QFile::copy(QStringLiteral(HALVIX_FAKE_BACKEND), contents + QStringLiteral("/MacOS/halvix-cli"));
    launcher = contents + QStringLiteral("/MacOS/HalvixLauncher");
    for (const char* folder : {"tmp", "home"}) {
      QDir().mkpath(dir.filePath(QLatin1String(folder)));
      QFile::setPermissions(dir.filePath(QLatin1String(folder)), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QFile scenario(dir.filePath(QStringLiteral("scenario.json")));
    scenario.open(QIODevice::WriteOnly);
    scenario.write(R"({"commands": []})");
  }
  // What both programs of the Xvfb pair start with.
  std::vector<std::string> environment(const QString& display) const {
    const auto entry = [](const char* name, const QString& value) { return std::string(name) + "=" + value.toStdString(); };
    return {entry("PATH", qEnvironmentVariable("PATH")),
            entry("HOME", dir.filePath(QStringLiteral("home"))),
            entry("TMPDIR", dir.filePath(QStringLiteral("tmp"))),
            entry("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("tmp"))),
            entry("DISPLAY", display),
            entry("QT_QPA_PLATFORM", QStringLiteral("xcb")),
            entry("FAKE_HALVIX_SCENARIO", dir.filePath(QStringLiteral("scenario.json"))),
            entry("FAKE_HALVIX_LOG", dir.filePath(QStringLiteral("calls.log")))};
  }
  QTemporaryDir dir;
  QString launcher;
};

constexpr QSize kWindowSize(920, 760);
// What must not change once the window is shown: the window buttons at the title strip's leading end, and the
// sidebar's four navigation items with the selection bar beside the current one.
const QRect kWindowButtons(0, 0, 84, 38);
const QRect kSidebarItems(0, 38, 220, 10 + 4 * 34);
constexpr int kSettleMs = 1500;

void keepFrames(const char* name, int run, const FirstFrame& frames) {
  const QString folder = qEnvironmentVariable("HALVIX_BENCH_FRAMES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  frames.frame.save(QStringLiteral("%1/%2-%3-first.png").arg(folder).arg(QLatin1String(name)).arg(run));
  frames.settled.save(QStringLiteral("%1/%2-%3-settled.png").arg(folder).arg(QLatin1String(name)).arg(run));
}

void BM_FirstPaintedWindowOnXvfbBesideABareWindow(benchmark::State& state) {
  static VirtualDisplay display;
  if (!display.running()) {
    state.SkipWithError("Xvfb did not start (scripts/setup installs it)");
    return;
  }
  static int run = 0;
  XScreen screen(display.name());
  BenchBundle bundle;
  const std::vector<std::string> environment = bundle.environment(QString::fromStdString(display.name()));
  for (auto _ : state) {
    const auto bare = timeFirstFrame(screen, {HALVIX_BARE_WINDOW}, environment, kWindowSize, 0);
    const auto launcher = timeFirstFrame(screen, {bundle.launcher.toStdString()}, environment, kWindowSize, kSettleMs);
    if (!bare || !launcher) {
      state.SkipWithError("a window was not drawn within a minute");
      break;
    }
    ++run;
    keepFrames("bare", run, *bare);
    keepFrames("launcher", run, *launcher);
    const int changed = differingPixels(launcher->frame, launcher->settled, kWindowButtons) +
                        differingPixels(launcher->frame, launcher->settled, kSidebarItems);
    state.SetIterationTime(launcher->paintedMs / 1000);
    state.counters["bare_ms"] = bare->paintedMs;
    state.counters["ratio"] = launcher->paintedMs / bare->paintedMs;
    // How long each window stood mapped but not yet drawn.
    state.counters["blank_ms"] = launcher->paintedMs - launcher->mappedMs;
    state.counters["bare_blank_ms"] = bare->paintedMs - bare->mappedMs;
    // Pixels of the shell's fixed parts that the first frame showed otherwise than the settled window.
    state.counters["first_frame_off_px"] = changed;
  }
}
BENCHMARK(BM_FirstPaintedWindowOnXvfbBesideABareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_BaselineStartAndExitWithoutWindow(benchmark::State& state) {
  BenchBundle bundle;
  for (auto _ : state) {
    QProcess process;
    process.start(bundle.launcher, {QStringLiteral("--check-bundle")});
    process.waitForFinished(30000);
  }
}
BENCHMARK(BM_BaselineStartAndExitWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_MainWindowRelayoutAtResize(benchmark::State& state) {
  QTemporaryDir defaults;
  LauncherEnvironment environment;
  environment.areas = standardLauncherAreas();
  environment.visibleScreenFrame = [] { return std::optional<QRectF>(QRectF(0, 0, 1440, 900)); };
  environment.defaults = std::make_shared<QSettings>(defaults.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
  HalvixLauncher launcher(std::move(environment));
  launcher.applicationDidFinishLaunching();
  launcher.openShellSettings();
  QCoreApplication::processEvents();
  QWidget* window = launcher.window();
  int step = 0;
  for (auto _ : state) {
    // Widths stay above the collapse rule; the heights move the sidebar's bottom area and the indicator.
    window->resize(1000 + (step % 2) * 24, 740 + (step % 2) * 20);
    ++step;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
}
BENCHMARK(BM_MainWindowRelayoutAtResize)->Unit(benchmark::kMicrosecond);

void BM_BaselineResizeOfAnEmptyWindow(benchmark::State& state) {
  QWidget window;
  window.resize(1000, 740);
  window.show();
  int step = 0;
  for (auto _ : state) {
    window.resize(1000 + (step % 2) * 24, 740 + (step % 2) * 20);
    ++step;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
}
BENCHMARK(BM_BaselineResizeOfAnEmptyWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks(argc, argv, {.reduceMotion = true}); }
