#include "recorder/RunOwnedWindowRecorder.h"

#include "platform/platform.hpp"
#include "recorder/OwnedWindowRecorder.h"
#include "recorder/core/RecorderArguments.h"
#include "shell/core/MainQueue.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>

void runOwnedWindowRecorder(const QList<QByteArray>& arguments) {
  constexpr int kStatusBadArguments = 64;
  const auto parsed = parseRecorderArguments(arguments);
  if (!parsed) std::exit(kStatusBadArguments);

  // A controller that closes its end of standard output must not end the recording by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  static int argc = 1;
  static char name[] = "HalvixLauncher";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  prepareMainQueue();
  plat::current().app().set_activation_policy(plat::ActivationPolicy::accessory);

  auto* recorder = new OwnedWindowRecorder(*parsed);  // lives until the process ends
  recorder->start();
  application.exec();
  std::exit(0);
}
