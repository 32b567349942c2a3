// demo-launcher: the launcher's showcase. It prepares a folder of its own (a copy of the built bundle with the
// fake backend, a private home with the demo's files and the device credential, the logs), starts the fake relay
// with calls flowing and then the launcher:
// - on the caller's display, at the caller's scale and in the desktop's look, where it stays until the user quits it;
// - without a display (or with --headless), on a virtual X server, where it opens the main pages and changes
//   something on each by clicking them, writes a picture of each and judges it, then judges the backend's
//   answers (none refused) and their agreement.
//
//   demo-launcher --build DIR --out DIR [--data DIR] [--backend-scenario FILE] [--headless]
//
// Exit status 0 when the launcher ran (and, headless, every page and change was as expected), else 1; 2 for a
// bad call. Ended by SIGTERM, SIGINT, SIGHUP or SIGKILL, it ends everything it started first (DemoProcesses.h).
#include "DemoAgreement.h"
#include "DemoLogs.h"
#include "DemoProcesses.h"
#include "DemoSetting.h"
#include "FakeRelayProcess.h"
#include "LauncherTour.h"

#include <QCoreApplication>
#include <QProcess>

#include <exception>
#include <iostream>

namespace {

constexpr char kDeviceToken[] = "demo-device-token";

int usage() {
  std::cerr << "usage: demo-launcher --build DIR --out DIR [--data DIR] [--backend-scenario FILE] [--headless]\n";
  return 2;
}

// The launcher on the caller's display until the user quits it (and whatever launcher it handed over to).
int runOnDisplay(const DemoSetting& setting, const QString& display, pid_t relayProcess) {
  // Flushed: a caller waits for this line.
  std::cout << "launcher: starting on " << display.toStdString() << " with the demo's backend and relay; quit it with "
            << "Ctrl+Q (its backend calls go to " << shownPath(setting.backendLog()).toStdString() << ")" << std::endl;
  QProcess launcher;
  launcher.setProcessEnvironment(setting.launcherEnvironment(display));
  launcher.setProcessChannelMode(QProcess::ForwardedChannels);
  launcher.setChildProcessModifier(endWithStarter);
  launcher.start(setting.launcher(), {});
  if (!launcher.waitForStarted(10000)) {
    std::cerr << "demo-launcher: the launcher did not start\n";
    return 1;
  }
  launcher.waitForFinished(-1);
  // A launcher that a restart or the update opened runs detached, as a child of the demo (DemoProcesses.h).
  waitForAdoptedChildren({relayProcess});
  return 0;
}

// The headless tour, then what the logs say about the backend and the relay.
int runHeadless(const DemoSetting& setting) {
  std::cout << "The launcher on a virtual X server (no display here), each page opened and changed by clicks on it:\n";
  LauncherTour tour(setting);
  QStringList problems = tour.run() ? QStringList() : tour.problems();
  const QList<BackendCall> calls = backendCalls(setting.backendScenario(), setting.backendLog());
  problems << refusedCalls(calls) << disagreements(calls);
  const RelayTraffic relay = relayTraffic(setting.relayLog(), QString::fromLatin1(kDeviceToken));
  if (relay.topologyRequests == 0 || relay.eventPolls < 2) problems << QStringLiteral("the relay was not polled for calls");
  if (relay.unauthorised > 0) problems << QStringLiteral("requests reached the relay without the device's credential");
  for (const QString& problem : problems) std::cout << "  [NOT AS EXPECTED] " << problem.toStdString() << "\n";
  std::cout << "The demo's backend calls: " << shownPath(setting.backendLog()).toStdString()
            << "; the relay's requests: " << shownPath(setting.relayLog()).toStdString() << "\n";
  return problems.isEmpty() ? 0 : 1;
}

int demo(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  DemoPaths paths;
  paths.data = QStringLiteral(HALVIX_DEMO_DATA);
  bool headless = qEnvironmentVariableIsEmpty("DISPLAY");
  const QStringList arguments = application.arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    QString* value = argument == u"--build"              ? &paths.build
                     : argument == u"--out"              ? &paths.out
                     : argument == u"--data"             ? &paths.data
                     : argument == u"--backend-scenario" ? &paths.backendScenario
                                                         : nullptr;
    if (value && i + 1 < arguments.size()) {
      *value = arguments[++i];
    } else if (argument == u"--headless") {
      headless = true;
    } else {
      return usage();
    }
  }
  if (paths.build.isEmpty() || paths.out.isEmpty()) return usage();
  try {
    const DemoSetting setting(paths, headless ? LauncherScreen::demos : LauncherScreen::callers);
    FakeRelayProcess relay(setting.fakeRelay(), setting.relayScenario(), setting.relayLog());
    setting.writeCredential(relay.port());
    return headless ? runHeadless(setting) : runOnDisplay(setting, qEnvironmentVariable("DISPLAY"), relay.pid());
  } catch (const std::exception& error) {
    std::cerr << "demo-launcher: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runHeldDemo([argc, argv] { return demo(argc, argv); });
}
