#include "support/LauncherWindow.h"

namespace testing_support {

std::optional<XWindow> launcherMainWindow(const XScreen& screen, pid_t pid, bool managed) {
  for (const XWindow& candidate : managed ? screen.managedWindows() : screen.windows())
    if (candidate.mapped && candidate.pid == pid && candidate.title == QStringLiteral("Halvix")) return candidate;
  return std::nullopt;
}

}  // namespace testing_support
