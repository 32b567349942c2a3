#include "protocol/tool_error.hpp"

namespace halvix {

static_assert([] {
  for (const auto c : all_error_codes) {
    if (!is_valid_error_code(c)) return false;
  }
  return true;
}(), "every error code is 1-80 characters of A-Z, 0-9 and _");

Json ToolError::to_json() const {
  return Json::object({{"code", Json(code)}, {"message", Json(message)}});
}

namespace tool_errors {
ToolError snapshot_required() { return {code::SNAPSHOT_REQUIRED, std::string(kSnapshotRequired)}; }
ToolError stale_snapshot() { return {code::STALE_SNAPSHOT, std::string(kStaleSnapshot)}; }
ToolError invalid_target_geometry() { return {code::INVALID_TARGET, std::string(kInvalidTargetGeometry)}; }
ToolError window_gone() { return {code::WINDOW_GONE, std::string(kWindowGone)}; }
ToolError pid_reused() { return {code::TARGET_CHANGED, std::string(kPidReused)}; }
ToolError window_changed() { return {code::TARGET_CHANGED, std::string(kWindowChanged)}; }
ToolError accessibility_not_granted() {
  return {code::ACCESSIBILITY_PERMISSION_REQUIRED, std::string(kAccessibilityNotGranted)};
}
}  // namespace tool_errors

}  // namespace halvix
