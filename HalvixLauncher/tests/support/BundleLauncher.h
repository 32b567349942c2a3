#pragma once
// The environment of a test's delegate that runs from a temporary bundle: the standard areas, a 1440 x 900
// screen and user defaults in the bundle's scratch folder. Writing the scenario also starts a fresh call log.
#include "shell/HalvixLauncher.h"
#include "support/TempBundle.h"

#include <memory>

namespace testing_support {

LauncherEnvironment bundleLauncherEnvironment(TempBundle& bundle, const QJsonArray& commands);

// The real delegate launched in `environment`, its main window shown and active, as the tests that work its pages
// need it.
std::unique_ptr<HalvixLauncher> launchInActiveWindow(LauncherEnvironment environment);
// Whether the pairing card has gone from the window (the account was read as paired), waiting for it.
bool pairingCardGone(const HalvixLauncher& delegate);

}  // namespace testing_support
