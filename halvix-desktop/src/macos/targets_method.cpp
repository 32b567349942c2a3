#include "macos/targets_method.hpp"

#include "macos/process/owner_verification.hpp"
#include "macos/window_list.hpp"
#include "platform/platform.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {

ToolResult route_targets(ServiceState& state, const Json&) {
  if (auto error = require_owner(state, "Claim an exclusively owned process before enumerating its windows")) {
    return unexpected(std::move(*error));
  }
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  auto windows = list_onscreen_windows(false);
  if (!windows) return unexpected(std::move(windows).error());
  Json::Array entries;
  for (const WindowInfo& window : retain_owner_windows(std::move(*windows), state.owner)) {
    entries.push_back(serialize_target_entry(window));
  }
  return Json::object({{"targets", std::move(entries)},
                       {"titlesAvailable", plat::current().permissions().screen_capture_preflight()}});
}

}  // namespace halvix
