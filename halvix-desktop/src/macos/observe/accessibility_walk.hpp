// The bounded breadth-first walk of a window's accessibility tree: at most 256 elements, 24 levels below the
// window, 257 children queued per element, and 4 s. What the bounds cut off is reported, not failed.
#pragma once

#include <vector>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/snapshot.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

inline constexpr std::size_t kMaxObservedElements = 256;
inline constexpr int kMaxExpandedDepth = 23;  // children of deeper elements are not read
inline constexpr std::size_t kMaxQueuedChildren = 257;

struct AccessibilityWalk {
  std::vector<SnapshotElement> elements;  // breadth-first, the window first
  Json summary;  // {"complete", "scope": "exposed_accessibility_tree", "reasons": [codes in order]}
};

Expected<AccessibilityWalk, ToolError> walk_accessibility_tree(const Target& target);

}  // namespace halvix
