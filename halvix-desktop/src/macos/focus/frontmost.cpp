#include "macos/focus/frontmost.hpp"

#include "macos/process/process_identity.hpp"
#include "platform/platform.hpp"

namespace halvix {

std::optional<std::int32_t> frontmost_application_pid() {
  plat::Platform& platform = plat::current();
  if (!platform.class_available("NSWorkspace")) return std::nullopt;
  const auto pid = platform.workspace().frontmost_application_pid();
  if (!pid || *pid <= 1) return std::nullopt;
  return pid;
}

std::optional<ApplicationIdentity> frontmost_foreign_identity() {
  const auto pid = frontmost_application_pid();
  if (!pid || *pid == plat::current().processes().own_pid()) return std::nullopt;
  auto start = read_process_start(*pid);
  if (!start) return std::nullopt;
  return ApplicationIdentity{*pid, std::move(*start)};
}

bool reactivate_application(std::int32_t pid, const std::string& process_start) {
  const auto live = read_process_start(pid);
  if (!live || *live != process_start) return false;
  plat::Workspace& workspace = plat::current().workspace();
  if (!workspace.has_running_application(pid)) return false;
  return workspace.activate(pid, plat::activation_option::kIgnoringOtherApps);
}

}  // namespace halvix
