#include "macos/observe/accessibility_walk.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/ax/resolve_ax_window.hpp"
#include "macos/observe/element_description.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

struct QueuedElement {
  plat::AxElement element;
  int depth = 0;
};

// The elements described so far, for telling in constant time whether one comes round again.
class DescribedElements {
 public:
  // False when the element was described before.
  bool insert(const plat::AxElement& element) {
    return seen_[element.pid].insert(element.node).second;
  }

 private:
  std::unordered_map<std::int32_t, std::unordered_set<std::string>> seen_;
};

}  // namespace

Expected<AccessibilityWalk, ToolError> walk_accessibility_tree(const Target& target) {
  AxBudgetScope budget;
  const auto& clock = plat::current().clock();
  const auto deadline = *current_ax_deadline();  // the scope above opened it

  auto window = resolve_ax_window(target);
  if (!window) return unexpected(std::move(window).error());

  std::deque<QueuedElement> queue{{std::move(*window), 0}};
  AccessibilityWalk walk;
  DescribedElements described;
  Json::Array reasons;
  while (!queue.empty()) {
    QueuedElement entry = std::move(queue.front());
    queue.pop_front();
    if (walk.elements.size() >= kMaxObservedElements || clock.uptime() >= deadline) {
      reasons.emplace_back("AX_BUDGET_EXCEEDED");
      break;
    }
    if (!described.insert(entry.element)) continue;

    std::string description = element_description_text(read_element_facts(entry.element), walk.elements.size());
    auto children = read_ax_array(entry.element, "AXChildren");
    if (!children) {
      reasons.emplace_back("AX_CHILDREN_UNAVAILABLE");
    } else if (entry.depth > kMaxExpandedDepth && !children->empty()) {
      reasons.emplace_back("AX_DEPTH_EXCEEDED");
    } else {
      const std::size_t kept = std::min(children->size(), kMaxQueuedChildren);
      for (std::size_t i = 0; i < kept; ++i) queue.push_back({std::move((*children)[i]), entry.depth + 1});
    }
    walk.elements.push_back({Json::Written{std::make_shared<const std::string>(std::move(description))},
                             std::move(entry.element)});
  }
  walk.summary = Json::object({{"complete", reasons.empty()},
                               {"scope", "exposed_accessibility_tree"},
                               {"reasons", std::move(reasons)}});
  return walk;
}

}  // namespace halvix
