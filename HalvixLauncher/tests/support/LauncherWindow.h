#pragma once
// The launcher's main window as a test on a private X server finds it.
#include <sys/types.h>

#include <optional>

#include "XScreen.h"

namespace testing_support {

// The main window (titled "Halvix") of the launcher process `pid` while it is mapped: among the window manager's
// clients when `managed`, else among the screen's top-level windows.
std::optional<XWindow> launcherMainWindow(const XScreen& screen, pid_t pid, bool managed);

}  // namespace testing_support
