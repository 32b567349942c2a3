// HalvixLauncher entry point: picks the process mode from the bundle, the environment and the command line,
// then runs the desktop application.
#include "LauncherComposition.h"
#include "shell/HalvixLauncher.h"
#include "shell/core/AppBundle.h"
#include "shell/core/CommandRunner.h"
#include "shell/core/InstanceChannel.h"
#include "shell/core/LauncherBuild.h"
#include "shell/core/RecorderModule.h"
#include "kit/KitColor.h"
#include "kit/KitFocusRing.h"
#include "kit/StockWidgets.h"
#include "kit/core/DrawingAppearance.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kStatusBundleInvalid = 1;
constexpr int kStatusSandboxRefused = 64;
constexpr int kStatusBackendCannotStart = 126;
constexpr int kStatusRecorderCannotStart = 126;

// Replaces this process with the bundle's halvix-cli, telling it where the launcher (and so its recorder
// mode) lives.
[[noreturn]] void execBackend(const AppBundle& bundle, int argc, char** argv) {
  if (!bundle.executablePath().isEmpty()) {
    setenv("HALVIX_APP_RECORDER", QFile::encodeName(bundle.executablePath()).constData(), 1);
  }
  QByteArray backend = QFile::encodeName(bundledBackendPath(bundle));
  std::vector<char*> arguments{backend.data()};
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  arguments.push_back(nullptr);
  execv(arguments.front(), arguments.data());
  std::fputs("Halvix bundled backend could not start.\n", stderr);
  std::exit(kStatusBackendCannotStart);
}

// SIGTERM is the system asking the application to quit: it goes into the same quit as the menu, through a
// pipe so that the handler itself only writes one byte.
int terminationPipe[2] = {-1, -1};

void noteTermination(int) {
  const char byte = 1;
  (void)!write(terminationPipe[1], &byte, 1);
}

bool routeTerminationSignal() {
  if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = noteTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0;
}

int checkBundle(const AppBundle& bundle) {
  const bool valid = LauncherBuild::bundleIsValid(bundle);
  std::fputs(valid ? "Halvix App bundle verified\n" : "Halvix App bundle invalid\n", stdout);
  std::fflush(stdout);
  return valid ? 0 : kStatusBundleInvalid;
}

int runDesktopApplication(int argc, char** argv) {
  QApplication application(argc, argv);
  // Closing the main window only hides it; the launcher keeps running until it is quit.
  QApplication::setQuitOnLastWindowClosed(false);
  setDrawingAppearance(systemAppearance());
  LauncherEnvironment environment = standardLauncherEnvironment(application.arguments());
  const bool preview = environment.flavour.topologyPreview;
  // A launcher of this build already runs for this user: it shows its window, this start ends. Otherwise this
  // one listens from here on; later starts that come before its event loop runs wait in the socket's backlog.
  std::unique_ptr<InstanceChannel> reopenChannel;
  if (!preview) {
    reopenChannel = std::make_unique<InstanceChannel>();
    const InstanceChannel::Start start =
        reopenChannel->askOrListen(InstanceChannel::socketPlaces(environment.flavour.bundleIdentifier));
    if (start == InstanceChannel::Start::anotherLauncherAnswers) return 0;
  }
  // Before the first widget, and after the system's appearance was read from the platform's palette.
  loadQtChineseTexts(application);
  useKitLookForStockWidgets();
  KitFocusRing::install();

  HalvixLauncher delegate(std::move(environment));
  if (reopenChannel) delegate.answerLaterStarts(std::move(reopenChannel));
  std::unique_ptr<QSocketNotifier> terminationNotifier;
  if (routeTerminationSignal()) {
    terminationNotifier = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
    QObject::connect(terminationNotifier.get(), &QSocketNotifier::activated, &delegate, [&delegate] {
      char bytes[16];
      while (read(terminationPipe[0], bytes, sizeof bytes) > 0) {
      }
      delegate.requestTermination();
    });
  }
  QTimer::singleShot(0, &delegate, &HalvixLauncher::applicationDidFinishLaunching);
  QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
  });
  application.exec();
  return 0;
}

bool anyArgumentIs(int argc, char** argv, const char* flag) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const AppBundle& bundle = AppBundle::main();
  if (LauncherBuild::sandboxGuardRefuses(bundle)) {
    std::fputs("Start the sandbox client with bun run dev:client:sim.\n", stderr);
    return kStatusSandboxRefused;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--record-owned-window") == 0) {
    const QString problem = runRecorderModule(bundle.executablePath(), argc, argv);
    std::fprintf(stderr, "Halvix recorder could not start: %s\n", problem.toLocal8Bit().constData());
    return kStatusRecorderCannotStart;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--backend") == 0) execBackend(bundle, argc, argv);
  if (anyArgumentIs(argc, argv, "--check-bundle")) return checkBundle(bundle);
  return runDesktopApplication(argc, argv);
}
