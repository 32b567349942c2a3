#include "macos/application_control.hpp"

#include <chrono>

#include "macos/process/process_identity.hpp"
#include "platform/platform.hpp"
#include "protocol/response_envelope.hpp"

namespace halvix {

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kActivateAllWindowsIgnoringOthers =
    plat::activation_option::kAllWindows | plat::activation_option::kIgnoringOtherApps;
constexpr int kActivationPauses = 20;
constexpr auto kActivationPause = 50ms;
constexpr auto kTerminationPoll = 25ms;
constexpr auto kTerminationWait = 3s;

// Reads isActive, then again after each pause while it stays false: 21 reads at most.
bool wait_until_active(plat::Workspace& workspace, std::int32_t pid) {
  bool active = workspace.is_active(pid);
  for (int pause = 0; !active && pause < kActivationPauses; ++pause) {
    plat::current().clock().sleep_for(kActivationPause);
    active = workspace.is_active(pid);
  }
  return active;
}

// Whether the owner is gone: its pid has no process any more, or belongs to another process now.
// A process that accepted the quit request is watched until the deadline.
bool wait_until_closed(const ProcessIdentity& owner, bool accepted, std::chrono::nanoseconds deadline) {
  plat::Clock& clock = plat::current().clock();
  while (true) {
    auto live = read_process_identity(owner.pid);
    if (!live) return live.error().code == code::PROCESS_GONE;
    if (*live != owner) return true;
    if (!accepted || clock.monotonic_now() >= deadline) return false;
    clock.sleep_for(kTerminationPoll);
  }
}

}  // namespace

ToolError owned_application_exited() { return ToolError{code::PROCESS_GONE, "Owned application has exited"}; }

Expected<Json, ToolError> activate_owner(const ProcessIdentity& owner) {
  plat::Workspace& workspace = plat::current().workspace();
  if (!workspace.has_running_application(owner.pid)) return unexpected(owned_application_exited());
  if (auto error = verify_process_identity(owner)) return unexpected(std::move(*error));
  const bool activated = workspace.activate(owner.pid, kActivateAllWindowsIgnoringOthers);
  const bool frontmost = wait_until_active(workspace, owner.pid);
  return Json::object({{"activated", activated},
                       {"deliveryAccepted", activated && frontmost},
                       {"execution", execution_phase("terminal")},
                       {"frontmost", frontmost}});
}

Expected<TerminateOutcome, ToolError> terminate_owner(const ProcessIdentity& owner) {
  if (auto error = verify_process_identity(owner)) {
    if (error->code != code::PROCESS_GONE) return unexpected(std::move(*error));
    return TerminateOutcome{
        Json::object({{"closed", true}, {"dispatch", "none"}, {"execution", execution_phase("terminal")}}), false};
  }
  plat::Platform& platform = plat::current();
  plat::Workspace& workspace = platform.workspace();
  if (!workspace.has_running_application(owner.pid)) return unexpected(owned_application_exited());
  if (auto error = verify_process_identity(owner)) return unexpected(std::move(*error));
  const bool accepted = workspace.terminate(owner.pid);
  const auto deadline = platform.clock().monotonic_now() + std::chrono::nanoseconds(kTerminationWait);
  const bool closed = wait_until_closed(owner, accepted, deadline);
  return TerminateOutcome{Json::object({{"cleanup", closed ? "closed" : "close_pending"},
                                        {"closed", closed},
                                        {"deliveryAccepted", accepted},
                                        {"dispatch", "attempted"},
                                        {"execution", execution_phase("terminal")}}),
                          true};
}

bool activate_app(std::int32_t pid) {
  plat::Workspace& workspace = plat::current().workspace();
  if (!workspace.has_running_application(pid)) return false;
  workspace.activate(pid, kActivateAllWindowsIgnoringOthers);
  return wait_until_active(workspace, pid);
}

bool is_app_active(std::int32_t pid) { return plat::current().workspace().is_active(pid); }

bool unhide_app(std::int32_t pid) {
  plat::Workspace& workspace = plat::current().workspace();
  if (!workspace.is_hidden(pid)) return false;
  return workspace.unhide(pid);
}

}  // namespace halvix
