// How fast the launcher comes up and follows a resize:
// - process start to the first painted main window: the real launcher of a sandbox bundle, offscreen, which
//   prints SHELL_FIRST_PAINT with the shell diagnostics on; beside it the same executable's --check-bundle
//   (process start and exit without any window), the floor of any start;
// - one relayout of the main window at a resize (title strip, sidebar, page host, the settings page's column),
//   beside the resize of an empty top-level widget.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "LauncherComposition.h"
#include "kit/core/Motion.h"
#include "shell/HalvixLauncher.h"

namespace {

// A copy of the built bundle made a sandbox client, so the shell diagnostics are read.
class SandboxBundle {
 public:
  SandboxBundle() {
    const QString contents = dir.filePath(QStringLiteral("Halvix.app/Contents"));
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    QFile::copy(QStringLiteral(HALVIX_BUNDLE_CONTENTS "/MacOS/HalvixLauncher"), contents + QStringLiteral("/MacOS/HalvixLauncher"));
    QFile source(QStringLiteral(HALVIX_BUNDLE_CONTENTS "/Info.plist"));
    source.open(QIODevice::ReadOnly);
    QByteArray plist = source.readAll();
    plist.replace("<string>com.halvix.cli</string>", "<string>com.halvix.cli.dev.sandbox</string>");
    QFile target(contents + QStringLiteral("/Info.plist"));
    target.open(QIODevice::WriteOnly);
    target.write(plist);
    launcher = contents + QStringLiteral("/MacOS/HalvixLauncher");
    QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
    QFile::setPermissions(dir.filePath(QStringLiteral("tmp")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HALVIX_SANDBOX_CLIENT"), QStringLiteral("1"));
    env.insert(QStringLiteral("HALVIX_SHELL_DIAGNOSTICS"), QStringLiteral("1"));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("tmp")));
    return env;
  }
  QTemporaryDir dir;
  QString launcher;
};

void BM_StartToFirstPaintedWindow(benchmark::State& state) {
  SandboxBundle bundle;
  for (auto _ : state) {
    QProcess process;
    process.setProcessEnvironment(bundle.environment());
    process.start(bundle.launcher, {});
    bool painted = false;
    while (!painted && process.waitForReadyRead(30000)) {
      while (process.canReadLine()) painted = painted || process.readLine().startsWith("SHELL_FIRST_PAINT");
    }
    state.PauseTiming();
    process.kill();
    process.waitForFinished();
    state.ResumeTiming();
    if (!painted) {
      state.SkipWithError("no first paint reported");
      break;
    }
  }
}
BENCHMARK(BM_StartToFirstPaintedWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_BaselineStartAndExitWithoutWindow(benchmark::State& state) {
  SandboxBundle bundle;
  for (auto _ : state) {
    QProcess process;
    process.setProcessEnvironment(bundle.environment());
    process.start(bundle.launcher, {QStringLiteral("--check-bundle")});
    process.waitForFinished(30000);
  }
}
BENCHMARK(BM_BaselineStartAndExitWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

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

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  setSystemReduceMotion(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
