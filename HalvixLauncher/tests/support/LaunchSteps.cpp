#include "support/LaunchSteps.h"

#include <gtest/gtest.h>

#include <QTest>

#include "shell/HalvixLauncher.h"

namespace testing_support {

void launchAndWaitForFirstFrame(HalvixLauncher& launcher) {
  launcher.applicationDidFinishLaunching();
  // The tests then wait for the checks to settle, which holds at once while they have not started yet.
  if (!QTest::qWaitFor([&] { return launcher.launchFinished(); }, 30000))
    ADD_FAILURE() << "the launch's steps after the first frame never ran";
}

}  // namespace testing_support
