#include "support/LaunchSteps.h"

#include <QTest>

#include "shell/HalvixLauncher.h"

namespace testing_support {

void launchAndWaitForFirstFrame(HalvixLauncher& launcher) {
  launcher.applicationDidFinishLaunching();
  QTest::qWaitFor([&] { return launcher.launchFinished(); }, 5000);
}

}  // namespace testing_support
