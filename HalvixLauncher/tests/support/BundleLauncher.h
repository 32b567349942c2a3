#pragma once
// The environment of a test's delegate that runs from a temporary bundle: the standard areas, a 1440 x 900
// screen and user defaults in the bundle's scratch folder. Writing the scenario also starts a fresh call log.
#include "shell/HalvixLauncher.h"
#include "support/TempBundle.h"

namespace testing_support {

LauncherEnvironment bundleLauncherEnvironment(TempBundle& bundle, const QJsonArray& commands);

}  // namespace testing_support
