#include "macos/dialogs/element_walk.hpp"

#include <algorithm>
#include <deque>

#include "macos/ax/ax_attributes.hpp"

namespace halvix {
namespace {

constexpr std::size_t kMaxChildren = 40;

struct Queued {
  plat::AxElement element;
  int depth = 0;
};

}  // namespace

void walk_elements(const plat::AxElement& root, std::size_t max_examined,
                   const std::function<bool(const plat::AxElement& element, int depth)>& visit) {
  std::deque<Queued> queue{{root, 0}};
  std::size_t examined = 0;
  while (!queue.empty() && examined < max_examined) {
    const Queued current = std::move(queue.front());
    queue.pop_front();
    ++examined;
    if (!visit(current.element, current.depth)) continue;
    auto children = read_ax_array(current.element, "AXChildren");
    if (!children) continue;
    const std::size_t count = std::min(children->size(), kMaxChildren);
    for (std::size_t i = 0; i < count; ++i) queue.push_back({(*children)[i], current.depth + 1});
  }
}

}  // namespace halvix
