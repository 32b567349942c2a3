#include <string>

#include "macos/observe/accessibility_walk.hpp"
#include "macos/observe/observe_methods.hpp"
#include "macos/observe/window_context.hpp"
#include "macos/overlay_windows.hpp"
#include "macos/process/owner_verification.hpp"
#include "macos/window_list.hpp"
#include "platform/platform.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {
namespace {

enum class ObserveMode { tree, snapshot };

// Absent or not a string: "tree". "elements" reads the same tree. Any other text asks for an image.
Expected<ObserveMode, ToolError> read_mode(const Json& params) {
  const Json* mode = params.find("mode");
  if (!mode || !mode->is_string()) return ObserveMode::tree;
  const std::string& name = mode->as_string();
  if (name == "tree" || name == "elements") return ObserveMode::tree;
  if (name == "snapshot") return ObserveMode::snapshot;
  return unexpected(ToolError{code::CAPTURE_HELPER_REQUIRED, "Image capture must use the one-shot capture helper"});
}

Json coordinate_mapping(const Target& target) {
  const auto& b = target.bounds;
  return Json::object({{"screenOrigin", serialize_optional_pair(std::pair{b[0], b[1]})},
                       {"logicalSize", serialize_optional_pair(std::pair{b[2], b[3]})},
                       {"pixelsPerPoint", nullptr},
                       {"unit", "points"},
                       {"imageOrigin", "top-left"}});
}

Json overlays_of(const Target& target) {
  Json::Array overlays;
  auto listed = list_overlay_windows(target);
  if (listed) {
    for (const OverlayWindow& window : *listed) overlays.push_back(serialize_overlay_window(window));
  }
  return overlays;
}

ToolResult observe(ServiceState& state, const Target& target, ObserveMode mode) {
  // An unreadable context does not stop the observation; its snapshot can then never be acted on.
  auto first = read_window_context(target);
  std::optional<Json> context;
  if (first) context = std::move(*first);

  AccessibilityWalk walk;
  if (mode == ObserveMode::snapshot) {
    walk.summary = Json::object({{"complete", false}, {"reasons", "AX_NOT_REQUESTED"}});
  } else {
    auto walked = walk_accessibility_tree(target);
    if (!walked) return unexpected(std::move(walked).error());
    walk = std::move(*walked);
  }

  if (auto error = verify_window_unchanged(target)) return unexpected(std::move(*error));
  if (context) {
    auto second = read_window_context(target);
    if (!second) return unexpected(std::move(second).error());
    if (*second != *context) {
      return unexpected(ToolError{code::WINDOW_CONTEXT_CHANGED, "Window context changed while observing"});
    }
  }

  std::string id = next_sequence_id(state);
  Json::Array descriptions;
  descriptions.reserve(walk.elements.size());
  for (const SnapshotElement& element : walk.elements) descriptions.emplace_back(element.description);
  Json result = Json::object({{"snapshot_id", id},
                              {"target", serialize_target(target)},
                              {"elements", std::move(descriptions)},
                              {"accessibility", std::move(walk.summary)},
                              {"coordinateMapping", coordinate_mapping(target)},
                              {"image", nullptr},
                              {"overlays", overlays_of(target)}});
  // The id stays used even when the observation cannot be kept.
  if (state.snapshots.size() >= kMaxLiveSnapshots) {
    return unexpected(ToolError{code::SNAPSHOT_LIMIT, "Wait for snapshot expiry before another observation"});
  }
  state.snapshots.emplace(id, Snapshot{id, target, std::move(context), std::move(walk.elements),
                                       plat::current().clock().monotonic_now()});
  return result;
}

}  // namespace

ToolResult route_observe(ServiceState& state, const Json& params) {
  if (auto error = require_owner(state, "Claim an exclusively owned process before observing its contents")) {
    return unexpected(std::move(*error));
  }
  auto target = read_target_param(params);
  if (!target) return unexpected(std::move(target).error());
  auto mode = read_mode(params);
  if (!mode) return unexpected(std::move(mode).error());
  if (auto error = verify_recorded_owner(state)) return unexpected(std::move(*error));
  if (auto error = require_target_of_owner(state, *target)) return unexpected(std::move(*error));
  if (auto error = verify_window_unchanged(*target)) return unexpected(std::move(*error));
  return observe(state, *target, *mode);
}

}  // namespace halvix
