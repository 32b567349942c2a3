#pragma once
// Starting a test's launcher the way the application does.
class HalvixLauncher;

namespace testing_support {

// Launches and waits for the steps that follow the main window's first frame (the checks, the history's first
// page).
void launchAndWaitForFirstFrame(HalvixLauncher& launcher);

}  // namespace testing_support
